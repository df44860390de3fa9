/*
 * Converts a whole inspection form to and from JSON, copies it and counts its topics. Nested parts
 * are left to TopicDef, SectionDef, Lookups and TemplateSettings, so only the top-level keys and
 * the order of header fields and sections are settled here. A new key has to be added to both
 * fromJson and toJson to survive a round trip.
 */
#include "template.h"

#include "json_writer.h"

Template Template::fromJson(const JsonReader &json)
{
    Template t;
    t.id = json.requiredText("id");
    // Passes the member's own default, "Untitled", as the fallback.
    t.name = json.text("name", t.name);
    t.formCode = json.text("formCode");
    t.logoPhotoId = json.optionalText("logoPhotoId");
    json.forEachObject("initialFields",
                       [&t](const JsonReader &f) { t.initialFields.append(TopicDef::fromJson(f)); });
    json.forEachObject("sections", [&t](const JsonReader &s) { t.sections.append(SectionDef::fromJson(s)); });
    // The callback assigns the member only if it is run; otherwise the default-constructed lookups
    // stay, and likewise the settings below.
    json.withObject("lookups", [&t](const JsonReader &lookups) { t.lookups = Lookups::fromJson(lookups); });
    json.withObject("settings",
                    [&t](const JsonReader &settings) { t.settings = TemplateSettings::fromJson(settings); });
    // The clock is read once, so a template that lacks both times gets two equal ones.
    const DateTime now = DateTime::now();
    t.createdAt = json.dateTime("createdAt").value_or(now);
    t.updatedAt = json.dateTime("updatedAt").value_or(now);
    return t;
}

boost::json::object Template::toJson() const
{
    boost::json::object o;
    o["id"] = jsonText(id);
    o["name"] = jsonText(name);
    o["formCode"] = jsonText(formCode);
    o["logoPhotoId"] = jsonText(logoPhotoId);
    boost::json::array fields;
    for (const TopicDef &f : initialFields)
        fields.emplace_back(f.toJson());
    o["initialFields"] = std::move(fields);
    boost::json::array secs;
    for (const SectionDef &s : sections)
        secs.emplace_back(s.toJson());
    o["sections"] = std::move(secs);
    o["lookups"] = lookups.toJson();
    o["settings"] = settings.toJson();
    o["createdAt"] = jsonDateTime(createdAt);
    o["updatedAt"] = jsonDateTime(updatedAt);
    return o;
}

Template Template::copy(const std::optional<QString> &newId, const std::optional<QString> &newName) const
{
    Template t = *this; // records are values: nothing is shared with the source
    if (newId)
        t.id = *newId;
    if (newName)
        t.name = *newName;
    t.updatedAt = DateTime::now();
    return t;
}

int Template::topicCount() const
{
    int n = 0;
    for (const SectionDef &s : sections)
        n += int(s.topics.size());
    return n;
}
