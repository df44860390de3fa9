/*
 * Converts a finding to and from its JSON object. Both directions use the same keys, so a new
 * field has to be added to each of them or it is lost on the next save and load.
 */
#include "finding.h"

#include "json_writer.h"

Finding Finding::fromJson(const JsonReader &json)
{
    Finding f;
    // The only member that must be present; the others fall back to empty, no date or false.
    f.id = json.requiredText("id");
    f.topicId = json.text("topicId");
    f.topicCode = json.text("topicCode");
    f.type = json.text("type");
    f.category = json.text("category");
    f.subcategory = json.text("subcategory");
    f.title = json.text("title");
    // A text that does not parse as a date-time leaves the date unset instead of rejecting the
    // finding.
    f.findingDate = json.dateTime("findingDate");
    f.dueDate = json.dateTime("dueDate");
    f.department = json.text("department");
    f.vessel = json.text("vessel");
    f.notes = json.text("notes");
    f.photoIds = json.texts("photoIds");
    f.closed = json.boolean("closed", false);
    return f;
}

boost::json::object Finding::toJson() const
{
    boost::json::object o;
    o["id"] = jsonText(id);
    o["topicId"] = jsonText(topicId);
    o["topicCode"] = jsonText(topicCode);
    o["type"] = jsonText(type);
    o["category"] = jsonText(category);
    o["subcategory"] = jsonText(subcategory);
    o["title"] = jsonText(title);
    o["findingDate"] = jsonDateTime(findingDate);
    o["dueDate"] = jsonDateTime(dueDate);
    o["department"] = jsonText(department);
    o["vessel"] = jsonText(vessel);
    o["notes"] = jsonText(notes);
    o["photoIds"] = jsonTexts(photoIds);
    o["closed"] = closed;
    return o;
}
