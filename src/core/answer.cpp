/*
 * Converts an answer to and from JSON and tells whether it holds anything. Both directions list
 * the same keys, so a new field must go into both or it is lost between saving and loading.
 */
#include "answer.h"

#include "dates.h"
#include "json_writer.h"

Answer Answer::fromJson(const JsonReader &json)
{
    Answer a;
    a.topicId = json.requiredText("topicId");
    a.value = json.text("value");
    a.remarks = json.text("remarks");
    a.skipped = json.boolean("skipped", false);
    a.photoIds = json.texts("photoIds");
    a.answeredAt = json.dateTime("answeredAt");
    return a;
}

boost::json::object Answer::toJson() const
{
    boost::json::object o;
    o["topicId"] = jsonText(topicId);
    o["value"] = jsonText(value);
    o["remarks"] = jsonText(remarks);
    o["skipped"] = skipped;
    o["photoIds"] = jsonTexts(photoIds);
    o["answeredAt"] = jsonDateTime(answeredAt);
    return o;
}

bool Answer::hasValue() const
{
    return !isBlank(value);
}

bool Answer::isEmpty() const
{
    // answeredAt does not count: a time stamp alone leaves the answer empty.
    return isBlank(value) && isBlank(remarks) && photoIds.isEmpty() && !skipped;
}
