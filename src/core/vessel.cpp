/*
 * Converts a vessel to and from JSON and looks up its values by key. Reading accepts particulars
 * that are not strings and turns them into text, so toJson writes strings only.
 */
#include "vessel.h"

#include "json_writer.h"

#include <QLocale>

#include <cmath>

namespace {
// A particular's value as text: the fleet file of earlier versions may hold numbers or bools.
QString particularText(const boost::json::value &v, const JsonPath &path)
{
    switch (v.kind()) {
    case boost::json::kind::null:
        return {};
    case boost::json::kind::string:
        return toQString(v.get_string());
    case boost::json::kind::bool_:
        return v.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    case boost::json::kind::int64:
        return QString::number(v.get_int64());
    case boost::json::kind::uint64:
        return QString::number(v.get_uint64());
    case boost::json::kind::double_: {
        const double d = v.get_double();
        // Whole numbers keep one decimal: 12.0 becomes "12.0", not "12". The bound of 1e15 keeps
        // the cast to qint64 exact, since it lies below 2^53; larger values take the general form
        // below.
        if (d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d)) + QStringLiteral(".0");
        // The shortest text that reads back to the same number: 12.8, not 12.800000000000001.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    // Arrays and objects have no text form, so they fail with the path of the particular.
    default:
        JsonReader::fail(path, "expected a string");
    }
}
} // namespace

Vessel Vessel::fromJson(const JsonReader &json)
{
    Vessel v;
    v.name = json.text("name");
    json.forEachMember("particulars",
                       [&v](const QString &key, const boost::json::value &value, const JsonPath &path) {
                           v.particulars.insert(key, particularText(value, path));
                       });
    return v;
}

boost::json::object Vessel::toJson() const
{
    boost::json::object o;
    o["name"] = jsonText(name);
    boost::json::object p;
    for (const auto &[key, value] : particulars)
        p[jsonText(key)] = jsonText(value);
    o["particulars"] = std::move(p);
    return o;
}

QString Vessel::value(const QString &key) const
{
    // The name member wins, so a particular stored under "name" is not reachable here.
    if (key == QLatin1String("name"))
        return name;
    return particulars.value(key);
}
