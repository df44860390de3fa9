/*
 * Reads the dropdown lists from a JSON object and writes them back under the same keys.
 * Subcategories form a nested object, from category name to list.
 */
#include "lookups.h"

#include "json_writer.h"

Lookups Lookups::fromJson(const JsonReader &json)
{
    Lookups l;
    l.findingTypes = json.texts("findingTypes");
    l.categories = json.texts("categories");
    json.forEachMember("subcategories",
                       [&l](const QString &name, const boost::json::value &v, const JsonPath &path) {
                           // insert puts a new category at the end, so the map keeps the order in
                           // which the members are visited.
                           l.subcategories.insert(name, JsonReader::expectTexts(v, path));
                       });
    l.departments = json.texts("departments");
    l.jobTypes = json.texts("jobTypes");
    l.vessels = json.texts("vessels");
    return l;
}

boost::json::object Lookups::toJson() const
{
    boost::json::object o;
    o["findingTypes"] = jsonTexts(findingTypes);
    o["categories"] = jsonTexts(categories);
    boost::json::object sub;
    // Walks the map in insertion order, which the JSON object keeps too.
    for (const auto &[category, list] : subcategories)
        sub[jsonText(category)] = jsonTexts(list);
    o["subcategories"] = std::move(sub);
    o["departments"] = jsonTexts(departments);
    o["jobTypes"] = jsonTexts(jobTypes);
    o["vessels"] = jsonTexts(vessels);
    return o;
}
