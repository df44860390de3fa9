#pragma once

#include "json_reader.h"
#include "ordered_map.h"

#include <boost/json/object.hpp>

// A vessel of the fleet: a name and its particulars (only those with a value).
struct Vessel
{
    QString name;
    OrderedMap<QString, QString> particulars;

    // Throws FormatError when the object is not a readable vessel.
    static Vessel fromJson(const JsonReader &json);
    static Vessel fromJson(const boost::json::object &object) { return fromJson(JsonReader(object)); }
    boost::json::object toJson() const;

    // The name for "name", else the particular under key (empty when none).
    QString value(const QString &key) const;

    friend bool operator==(const Vessel &, const Vessel &) = default;
};
