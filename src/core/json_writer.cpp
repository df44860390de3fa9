/*
 * Turns Boost.JSON values into UTF-8 bytes in two forms, and builds JSON values from Qt strings,
 * lists and times. The compact form is Boost's own serialization. The indented form walks objects
 * and arrays recursively and hands keys and scalars to Boost, so both forms escape text alike. The
 * optional overloads give null for a missing value and otherwise pass on to the plain ones.
 */
#include "json_writer.h"

#include "dates.h"

#include <boost/json/serialize.hpp>

namespace {

void appendIndent(std::string &out, int level)
{
    out.append(std::size_t(level) * 2, ' ');
}

// Appends the value without indenting its first line, because the caller has already written the
// indent or the key. Members go to level + 1 and the closing bracket to level: for {"a":[1]} at
// level 0, the 1 is indented by four spaces.
void writeIndented(std::string &out, const boost::json::value &value, int level)
{
    if (value.is_object()) {
        const boost::json::object &o = value.get_object();
        if (o.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (const auto &m : o) {
            if (!first)
                out += ",\n";
            first = false;
            appendIndent(out, level + 1);
            // Serialized as a JSON string so that quotes and control characters in a key are
            // escaped.
            out += boost::json::serialize(boost::json::string_view(m.key()));
            out += ": ";
            writeIndented(out, m.value(), level + 1);
        }
        out += '\n';
        appendIndent(out, level);
        out += '}';
    } else if (value.is_array()) {
        const boost::json::array &a = value.get_array();
        if (a.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (i)
                out += ",\n";
            appendIndent(out, level + 1);
            writeIndented(out, a[i], level + 1);
        }
        out += '\n';
        appendIndent(out, level);
        out += ']';
    } else {
        out += boost::json::serialize(value);
    }
}

} // namespace

QByteArray writeJsonCompact(const boost::json::value &value)
{
    const std::string s = boost::json::serialize(value);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QByteArray writeJsonIndented(const boost::json::value &value)
{
    std::string out;
    writeIndented(out, value, 0);
    return QByteArray(out.data(), qsizetype(out.size()));
}

boost::json::string jsonText(const QString &text)
{
    // Named so that the bytes outlive the view built on them below; the JSON string then takes its
    // own copy.
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(boost::json::string_view(utf8.constData(), std::size_t(utf8.size())));
}

boost::json::value jsonText(const std::optional<QString> &text)
{
    if (!text)
        return nullptr;
    return jsonText(*text);
}

boost::json::array jsonTexts(const QStringList &texts)
{
    boost::json::array a;
    a.reserve(std::size_t(texts.size()));
    for (const QString &t : texts)
        a.emplace_back(jsonText(t));
    return a;
}

boost::json::string jsonDateTime(const DateTime &value)
{
    return jsonText(storeDateTime(value));
}

boost::json::value jsonDateTime(const std::optional<DateTime> &value)
{
    if (!value)
        return nullptr;
    return jsonDateTime(*value);
}
