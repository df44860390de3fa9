/*
 * Converts a topic, with its nested rules, to and from JSON. The id is read with requiredText,
 * while the other fields have fallbacks or are optional.
 */
#include "topic_def.h"

#include "json_writer.h"

TopicDef TopicDef::fromJson(const JsonReader &json)
{
    TopicDef t;
    t.id = json.requiredText("id");
    t.code = json.text("code");
    t.label = json.text("label");
    t.type = fieldTypeFromId(json.optionalText("type"));
    t.options = json.texts("options");
    // The fallbacks here repeat the member initializers of TopicDef and have to change together
    // with them.
    t.allowRemarks = json.boolean("allowRemarks", true);
    t.required = json.boolean("required", false);
    t.hint = json.optionalText("hint");
    json.forEachObject("rules",
                       [&t](const JsonReader &rule) { t.rules.append(ValidationRule::fromJson(rule)); });
    t.vesselKey = json.optionalText("vesselKey");
    return t;
}

boost::json::object TopicDef::toJson() const
{
    boost::json::object o;
    o["id"] = jsonText(id);
    o["code"] = jsonText(code);
    o["label"] = jsonText(label);
    o["type"] = jsonText(fieldTypeId(type));
    o["options"] = jsonTexts(options);
    o["allowRemarks"] = allowRemarks;
    o["required"] = required;
    o["hint"] = jsonText(hint);
    boost::json::array r;
    for (const ValidationRule &rule : rules)
        r.emplace_back(rule.toJson());
    o["rules"] = std::move(r);
    // The key appears only when a vessel key is set, whereas hint is written in either case.
    if (vesselKey)
        o["vesselKey"] = jsonText(*vesselKey);
    return o;
}
