/*
 * Parses JSON text and reads typed members out of one object. The typed getters go through
 * member(), which treats null as absent, then through the expect checks, which throw by way of
 * fail(). A path is turned into text only when a message needs it, so reading valid records builds
 * no path strings.
 */
#include "json_reader.h"

#include "dates.h"

#include <boost/json/parse.hpp>
#include <boost/json/parse_options.hpp>

namespace {
// Records nest about ten levels deep; the bound keeps hostile input from exhausting the stack.
constexpr std::size_t maxDepth = 64;
} // namespace

boost::json::value parseJson(QByteArrayView text)
{
    boost::json::parse_options options;
    options.max_depth = maxDepth;
    boost::system::error_code error;
    // The overload with an error code is used so that a syntax error can be turned into the
    // FormatError that callers expect from unreadable text.
    boost::json::value value = boost::json::parse(
        boost::json::string_view(text.data(), std::size_t(text.size())), error, {}, options);
    if (error)
        throw FormatError(QStringLiteral("not valid JSON: %1").arg(QString::fromStdString(error.message())));
    return value;
}

boost::json::object parseJsonObject(QByteArrayView text)
{
    boost::json::value value = parseJson(text);
    if (!value.is_object())
        throw FormatError(QStringLiteral("expected a JSON object"));
    // get_object gives a reference into the local value; the move hands its content on instead of
    // copying the whole tree.
    return std::move(value.get_object());
}

JsonReader::JsonReader(const boost::json::object &object, QString path)
    : m_object(&object)
    , m_path(std::move(path))
{ }

// Copies the path step, but the copy still points to the same parent step, which therefore has to
// stay alive as well.
JsonReader::JsonReader(const boost::json::object &object, const JsonPath &path)
    : m_object(&object)
    , m_path(path)
{ }

// The single place where null and absent become the same, so the getters need to handle just
// nullptr.
const boost::json::value *JsonReader::member(std::string_view key) const
{
    const boost::json::value *v = m_object->if_contains(key);
    return v && !v->is_null() ? v : nullptr;
}

bool JsonReader::has(std::string_view key) const
{
    return member(key) != nullptr;
}

void JsonReader::fail(const JsonPath &path, const char *what)
{
    fail(path.toString(), what);
}

// Both overloads end here, which gives messages one form: "sections[2].title: is required".
void JsonReader::fail(const QString &path, const char *what)
{
    throw FormatError(path + QStringLiteral(": ") + QString::fromLatin1(what));
}

const boost::json::object &JsonReader::expectObject(const boost::json::value &v, const JsonPath &path)
{
    // fail() does not return, so get_object below runs only on a value of the right kind. The
    // other expect functions rely on this too.
    if (!v.is_object())
        fail(path, "expected an object");
    return v.get_object();
}

const boost::json::array &JsonReader::expectArray(const boost::json::value &v, const JsonPath &path)
{
    if (!v.is_array())
        fail(path, "expected an array");
    return v.get_array();
}

QString JsonReader::expectText(const boost::json::value &v, const JsonPath &path)
{
    if (!v.is_string())
        fail(path, "expected a string");
    return toQString(v.get_string());
}

QStringList JsonReader::expectTexts(const boost::json::value &v, const JsonPath &path)
{
    const boost::json::array &a = expectArray(v, path);
    QStringList out;
    out.reserve(qsizetype(a.size()));
    // The element's path is made only on failure, and its index names the culprit: "photoIds[3]:
    // expected a string".
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i].is_string())
            fail(JsonPath(path, i), "expected a string");
        out.append(toQString(a[i].get_string()));
    }
    return out;
}

// The fallback covers absence only; a number under the key throws. The temporary path lives until
// expectText has returned, which is long enough for its message.
QString JsonReader::text(std::string_view key, const QString &fallback) const
{
    const boost::json::value *v = member(key);
    return v ? expectText(*v, JsonPath(m_path, key)) : fallback;
}

// Keeps a missing text apart from an empty one, which text() with its default fallback does not.
std::optional<QString> JsonReader::optionalText(std::string_view key) const
{
    const boost::json::value *v = member(key);
    if (!v)
        return std::nullopt;
    return expectText(*v, JsonPath(m_path, key));
}

QString JsonReader::requiredText(std::string_view key) const
{
    const boost::json::value *v = member(key);
    if (!v)
        fail(JsonPath(m_path, key), "is required");
    return expectText(*v, JsonPath(m_path, key));
}

bool JsonReader::boolean(std::string_view key, bool fallback) const
{
    const boost::json::value *v = member(key);
    if (!v)
        return fallback;
    if (!v->is_bool())
        fail(JsonPath(m_path, key), "expected a boolean");
    return v->get_bool();
}

qint64 JsonReader::integer(std::string_view key, qint64 fallback) const
{
    const boost::json::value *v = member(key);
    if (!v)
        return fallback;
    // Boost.JSON stores a whole number as int64 when it fits and otherwise as uint64 or double, so
    // 9223372036854775807 is read and 9223372036854775808 is refused.
    if (v->is_int64())
        return v->get_int64();
    // Unsigned values above the signed range and fractions are not integers of ours.
    fail(JsonPath(m_path, key), "expected an integer");
}

QStringList JsonReader::texts(std::string_view key) const
{
    const boost::json::value *v = member(key);
    return v ? expectTexts(*v, JsonPath(m_path, key)) : QStringList();
}

std::optional<DateTime> JsonReader::dateTime(std::string_view key) const
{
    const boost::json::value *v = member(key);
    if (!v)
        return std::nullopt;
    // Two kinds of bad input part here: the number 5 throws in expectText, while a text such as
    // "soon" gives nullopt from parseIso.
    return parseIso(expectText(*v, JsonPath(m_path, key)));
}

// The pointer refers into the document being read, so it is valid only while that document lives
// unchanged. nullptr makes forEachObject visit nothing, as an empty array would.
const boost::json::array *JsonReader::array(std::string_view key) const
{
    const boost::json::value *v = member(key);
    return v ? &expectArray(*v, JsonPath(m_path, key)) : nullptr;
}
