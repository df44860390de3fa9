/*
 * Converts a numbered section to and from JSON, leaving each topic to TopicDef and keeping the
 * topics in list order. Reading requires an id and gives a missing number as 0.
 */
#include "section_def.h"

#include "json_writer.h"

#include <limits>

SectionDef SectionDef::fromJson(const JsonReader &json)
{
    SectionDef s;
    s.id = json.requiredText("id");
    const qint64 number = json.integer("number", 0);
    // Checked while still 64 bits wide, because narrowing first could turn 4294967297 into 1.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        JsonReader::fail(json.pathOf("number"), "integer out of range");
    s.number = int(number);
    s.title = json.text("title");
    json.forEachObject("topics",
                       [&s](const JsonReader &topic) { s.topics.append(TopicDef::fromJson(topic)); });
    return s;
}

boost::json::object SectionDef::toJson() const
{
    boost::json::object o;
    o["id"] = jsonText(id);
    o["number"] = number;
    o["title"] = jsonText(title);
    boost::json::array t;
    t.reserve(std::size_t(topics.size()));
    for (const TopicDef &topic : topics)
        t.emplace_back(topic.toJson());
    o["topics"] = std::move(t);
    return o;
}
