/*
 * Converts a job to and from its JSON object. The keys in the two methods must stay the same,
 * since a key that is written but not read is silently ignored on loading.
 */
#include "job.h"

#include "json_writer.h"

Job Job::fromJson(const JsonReader &json)
{
    Job j;
    // A job without an id throws; any other missing member takes its default.
    j.id = json.requiredText("id");
    j.topicId = json.text("topicId");
    j.topicCode = json.text("topicCode");
    j.jobType = json.text("jobType");
    j.title = json.text("title");
    // Unset both when the member is missing and when its text is no date-time.
    j.dueDate = json.dateTime("dueDate");
    j.department = json.text("department");
    j.vessel = json.text("vessel");
    j.description = json.text("description");
    j.photoIds = json.texts("photoIds");
    j.completed = json.boolean("completed", false);
    return j;
}

boost::json::object Job::toJson() const
{
    boost::json::object o;
    o["id"] = jsonText(id);
    o["topicId"] = jsonText(topicId);
    o["topicCode"] = jsonText(topicCode);
    o["jobType"] = jsonText(jobType);
    o["title"] = jsonText(title);
    o["dueDate"] = jsonDateTime(dueDate);
    o["department"] = jsonText(department);
    o["vessel"] = jsonText(vessel);
    o["description"] = jsonText(description);
    o["photoIds"] = jsonTexts(photoIds);
    o["completed"] = completed;
    return o;
}
