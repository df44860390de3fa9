/*
 * Condenses a full inspection into the figures that lists and the register show, and converts that
 * summary to and from its cached JSON form. The values are a snapshot: after the inspection
 * changes, of() has to be called again for the summary to follow.
 */
#include "inspection_summary.h"

#include "inspection.h"
#include "json_writer.h"

InspectionSummary InspectionSummary::of(const Inspection &inspection)
{
    InspectionSummary s;
    s.id = inspection.id;
    s.templateName = inspection.tmpl.name;
    s.vessel = inspection.headerValue(HeaderValue::vessel);
    s.date = inspection.headerValue(HeaderValue::date);
    s.answered = inspection.totalAnswered();
    s.topicCount = inspection.tmpl.topicCount();
    // Counts findings only, while registerItems below covers jobs too, so the two numbers can
    // differ.
    s.findingCount = int(inspection.findings.size());
    s.completed = inspection.completed;
    s.updatedAt = inspection.updatedAt;
    s.registerItems = registerItemsOf(inspection);
    return s;
}

InspectionSummary InspectionSummary::fromJson(const JsonReader &json)
{
    InspectionSummary s;
    s.id = json.requiredText("id");
    s.templateName = json.text("templateName");
    s.vessel = json.text("vessel");
    s.date = json.text("date");
    s.answered = int(json.integer("answered", 0));
    s.topicCount = int(json.integer("topicCount", 0));
    s.findingCount = int(json.integer("findingCount", 0));
    s.completed = json.boolean("completed", false);
    // Unlike Inspection::fromJson, there is no fallback to the current time. A missing, null or
    // unparseable text all arrive here as nullopt and make the summary unreadable.
    const std::optional<DateTime> updated = json.dateTime("updatedAt");
    if (!updated)
        JsonReader::fail(json.pathOf("updatedAt"), "is not a date-time");
    s.updatedAt = *updated;
    json.forEachObject(
        "register", [&s](const JsonReader &item) { s.registerItems.append(RegisterItem::fromJson(item)); });
    return s;
}

boost::json::object InspectionSummary::toJson() const
{
    boost::json::object o;
    o["id"] = jsonText(id);
    o["templateName"] = jsonText(templateName);
    o["vessel"] = jsonText(vessel);
    o["date"] = jsonText(date);
    o["answered"] = answered;
    o["topicCount"] = topicCount;
    o["findingCount"] = findingCount;
    o["completed"] = completed;
    o["updatedAt"] = jsonDateTime(updatedAt);
    // The key is omitted for an empty list; forEachObject reads a missing key as no items, so the
    // summary still comes back equal.
    if (!registerItems.isEmpty()) {
        boost::json::array items;
        items.reserve(size_t(registerItems.size()));
        for (const RegisterItem &item : registerItems)
            items.emplace_back(item.toJson());
        o["register"] = std::move(items);
    }
    return o;
}
