/*
 * Converts one validation rule to and from JSON; the flags fall back to false, so a rule read from
 * an empty object demands nothing.
 */
#include "validation_rule.h"

#include "json_writer.h"

ValidationRule ValidationRule::fromJson(const JsonReader &json)
{
    ValidationRule r;
    r.whenValueEquals = json.optionalText("whenValueEquals");
    r.requireRemarks = json.boolean("requireRemarks", false);
    r.requireFinding = json.boolean("requireFinding", false);
    r.requirePhoto = json.boolean("requirePhoto", false);
    return r;
}

boost::json::object ValidationRule::toJson() const
{
    boost::json::object o;
    o["whenValueEquals"] = jsonText(whenValueEquals);
    o["requireRemarks"] = requireRemarks;
    o["requireFinding"] = requireFinding;
    o["requirePhoto"] = requirePhoto;
    return o;
}
