#pragma once

#include "date_time.h"
#include "format_error.h"
#include "json_path.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <optional>
#include <string_view>

// Decodes JSON text. Throws FormatError for text that is not JSON (including invalid UTF-8
// and nesting deeper than 64 levels).
boost::json::value parseJson(QByteArrayView text);
// Decodes JSON text that must hold an object.
boost::json::object parseJsonObject(QByteArrayView text);

// Strict reading of the members of one JSON object, shared by every record's fromJson:
// a member that is absent or null gives the default, a member of another JSON type makes
// the record unreadable (FormatError naming the key path), members not asked for are
// ignored. Integers must be JSON integers: 1.0 is not one.
class JsonReader
{
public:
    explicit JsonReader(const boost::json::object &object, QString path = {});
    // A reader of a nested object; path must outlive the reader.
    JsonReader(const boost::json::object &object, const JsonPath &path);

    // The object's members are read through the reader; a child reader of a member refers to
    // its parent's path, so a reader must outlive the children it gives out.
    JsonReader(const JsonReader &) = delete;
    JsonReader &operator=(const JsonReader &) = delete;

    const boost::json::object &object() const { return *m_object; }
    QString path() const { return m_path.toString(); }
    // The key path of a member, for messages: "sections[2].title".
    QString pathOf(std::string_view key) const { return JsonPath(m_path, key).toString(); }

    // Present and not null.
    bool has(std::string_view key) const;

    QString text(std::string_view key, const QString &fallback = {}) const;
    std::optional<QString> optionalText(std::string_view key) const;
    // A text that must be present (absent or null makes the record unreadable).
    QString requiredText(std::string_view key) const;
    bool boolean(std::string_view key, bool fallback) const;
    qint64 integer(std::string_view key, qint64 fallback) const;
    // An array whose elements must all be texts.
    QStringList texts(std::string_view key) const;
    // A text read as an ISO-8601 date-time; a text that is not a date gives nullopt, a
    // member that is not a text makes the record unreadable.
    std::optional<DateTime> dateTime(std::string_view key) const;
    // Calls f(const JsonReader &) with the nested object when it is present and not null;
    // returns whether it was.
    template<typename F> bool withObject(std::string_view key, F &&f) const
    {
        const boost::json::value *v = member(key);
        if (!v)
            return false;
        const JsonPath p(m_path, key);
        f(JsonReader(expectObject(*v, p), p));
        return true;
    }

    // Calls f(const JsonReader &) for each element of an array of objects.
    template<typename F> void forEachObject(std::string_view key, F &&f) const
    {
        const boost::json::array *a = array(key);
        if (!a)
            return;
        const JsonPath base(m_path, key);
        for (size_t i = 0; i < a->size(); ++i) {
            const JsonPath p(base, i);
            f(JsonReader(expectObject((*a)[i], p), p));
        }
    }

    // Calls f(const QString &name, const boost::json::value &value, const JsonPath &path)
    // for each member of a nested object, in member order.
    template<typename F> void forEachMember(std::string_view key, F &&f) const
    {
        const boost::json::value *v = member(key);
        if (!v)
            return;
        const JsonPath base(m_path, key);
        for (const auto &m : expectObject(*v, base)) {
            const JsonPath p(base, std::string_view(m.key().data(), m.key().size()));
            f(QString::fromUtf8(m.key().data(), qsizetype(m.key().size())), m.value(), p);
        }
    }

    // Checks of one value, for members read by hand. Each throws FormatError naming path.
    static const boost::json::object &expectObject(const boost::json::value &v, const JsonPath &path);
    static const boost::json::array &expectArray(const boost::json::value &v, const JsonPath &path);
    static QString expectText(const boost::json::value &v, const JsonPath &path);
    static QStringList expectTexts(const boost::json::value &v, const JsonPath &path);
    [[noreturn]] static void fail(const JsonPath &path, const char *what);
    [[noreturn]] static void fail(const QString &path, const char *what);

private:
    // The member, or nullptr when absent or null.
    const boost::json::value *member(std::string_view key) const;
    const boost::json::array *array(std::string_view key) const;

    const boost::json::object *m_object;
    JsonPath m_path;
};

inline QString toQString(boost::json::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
