#pragma once

#include "json_reader.h"
#include "ordered_map.h"

#include <QStringList>

#include <boost/json/object.hpp>

// The dropdown lists offered when findings and jobs are recorded.
struct Lookups
{
    QStringList findingTypes;
    QStringList categories;
    OrderedMap<QString, QStringList> subcategories; // category -> subcategories
    QStringList departments;
    QStringList jobTypes;
    QStringList vessels;

    static Lookups fromJson(const JsonReader &json);
    boost::json::object toJson() const;

    // The subcategories of a category; empty when it has none.
    QStringList subcategoriesFor(const QString &category) const { return subcategories.value(category); }

    friend bool operator==(const Lookups &, const Lookups &) = default;
};
