/*
 * Reads and writes a whole inspection as JSON and answers questions about its progress, photos and
 * header values. Progress rests on statusOf: isTopicDone reduces its result to yes or no, and the
 * counts and the list of unanswered topics are built on that. Nothing derived is stored, so each
 * call walks the current answers, findings, jobs and template again.
 */
#include "inspection.h"

#include "json_writer.h"

Inspection Inspection::fromJson(const JsonReader &json)
{
    Inspection i;
    i.id = json.requiredText("id");
    i.templateId = json.text("templateId");
    // withObject returns false for an absent or null template, which is refused because progress
    // and header values cannot be worked out without one. A template of another JSON type already
    // throws inside withObject.
    if (!json.withObject("template", [&i](const JsonReader &tmpl) { i.tmpl = Template::fromJson(tmpl); }))
        JsonReader::fail(json.pathOf("template"), "is required");
    json.forEachMember("initialData",
                       [&i](const QString &name, const boost::json::value &v, const JsonPath &path) {
                           i.initialData.insert(name, JsonReader::expectText(v, path));
                       });
    // Each answer is keyed by its member name. The nested reader carries the member's path, so an
    // error inside an answer names the topic id it was found under.
    json.forEachMember(
        "answers", [&i](const QString &name, const boost::json::value &v, const JsonPath &path) {
            i.answers.insert(name, Answer::fromJson(JsonReader(JsonReader::expectObject(v, path), path)));
        });
    json.forEachObject("findings", [&i](const JsonReader &f) { i.findings.append(Finding::fromJson(f)); });
    json.forEachObject("jobs", [&i](const JsonReader &j) { i.jobs.append(Job::fromJson(j)); });
    json.forEachMember("photoCaptions",
                       [&i](const QString &name, const boost::json::value &v, const JsonPath &path) {
                           i.photoCaptions.insert(name, JsonReader::expectText(v, path));
                       });
    json.forEachObject("signatures",
                       [&i](const JsonReader &s) { i.signatures.append(Signature::fromJson(s)); });
    i.completed = json.boolean("completed", false);
    i.completedAt = json.dateTime("completedAt");
    // Taken once, so a record lacking both times gets equal ones. An unreadable time text is
    // replaced in the same way as a missing one.
    const DateTime now = DateTime::now();
    i.createdAt = json.dateTime("createdAt").value_or(now);
    i.updatedAt = json.dateTime("updatedAt").value_or(now);
    return i;
}

boost::json::object Inspection::toJson() const
{
    boost::json::object o;
    o["id"] = jsonText(id);
    o["templateId"] = jsonText(templateId);
    o["template"] = tmpl.toJson();
    boost::json::object data;
    for (const auto &[key, value] : initialData)
        data[jsonText(key)] = jsonText(value);
    o["initialData"] = std::move(data);
    boost::json::object answerObjects;
    answerObjects.reserve(std::size_t(answers.size()));
    for (const auto &[key, answer] : answers)
        answerObjects[jsonText(key)] = answer.toJson();
    o["answers"] = std::move(answerObjects);
    boost::json::array f;
    for (const Finding &finding : findings)
        f.emplace_back(finding.toJson());
    o["findings"] = std::move(f);
    boost::json::array j;
    for (const Job &job : jobs)
        j.emplace_back(job.toJson());
    o["jobs"] = std::move(j);
    // Left out when empty; reading treats the missing key as no captions, so the record comes back
    // equal.
    if (!photoCaptions.isEmpty()) {
        boost::json::object captions;
        for (const auto &[key, caption] : photoCaptions)
            captions[jsonText(key)] = jsonText(caption);
        o["photoCaptions"] = std::move(captions);
    }
    if (!signatures.isEmpty()) {
        boost::json::array s;
        for (const Signature &signature : signatures)
            s.emplace_back(signature.toJson());
        o["signatures"] = std::move(s);
    }
    o["completed"] = completed;
    if (completedAt)
        o["completedAt"] = jsonDateTime(*completedAt);
    o["createdAt"] = jsonDateTime(createdAt);
    o["updatedAt"] = jsonDateTime(updatedAt);
    return o;
}

// Changes the inspection when the topic has no answer yet: the empty answer is then part of toJson
// and of comparisons. Code that only looks should use existingAnswer.
Answer &Inspection::answerFor(const QString &topicId)
{
    if (Answer *a = answers.find(topicId))
        return *a;
    Answer a;
    a.topicId = topicId;
    return answers.insert(topicId, std::move(a));
}

const Answer *Inspection::existingAnswer(const QString &topicId) const
{
    return answers.find(topicId);
}

// The order of the tests sets the precedence: a finding or job makes the topic an issue whatever
// its answer holds, even when there is none.
TopicStatus Inspection::statusOf(const QString &topicId) const
{
    for (const Finding &f : findings) {
        if (f.topicId == topicId)
            return TopicStatus::issue;
    }
    for (const Job &j : jobs) {
        if (j.topicId == topicId)
            return TopicStatus::issue;
    }
    const Answer *a = existingAnswer(topicId);
    if (!a || a->isEmpty())
        return TopicStatus::notAnswered;
    // A value outweighs the skip mark, so a topic that was skipped and later filled in counts as
    // answered.
    if (a->skipped && !a->hasValue())
        return TopicStatus::skipped;
    if (a->hasValue())
        return TopicStatus::answered;
    // Reached by an answer that is not empty yet has neither a value nor the skip mark.
    return TopicStatus::notAnswered;
}

// A skipped topic is not done, so it still appears in unansweredTopics. With three topics, one
// answered, one skipped and one with only a finding, the count is 2 and the skipped one is listed.
bool Inspection::isTopicDone(const QString &topicId) const
{
    const TopicStatus s = statusOf(topicId);
    return s == TopicStatus::answered || s == TopicStatus::issue;
}

// Counts over the section's topics, not over the stored answers, so an answer whose topic is not
// in the section adds nothing.
int Inspection::answeredCountIn(const SectionDef &section) const
{
    int n = 0;
    for (const TopicDef &t : section.topics) {
        if (isTopicDone(t.id))
            ++n;
    }
    return n;
}

int Inspection::totalAnswered() const
{
    int n = 0;
    for (const SectionDef &s : tmpl.sections)
        n += answeredCountIn(s);
    return n;
}

// The pairs hold copies, so the list does not follow later changes to the inspection.
QList<std::pair<SectionDef, TopicDef>> Inspection::unansweredTopics() const
{
    QList<std::pair<SectionDef, TopicDef>> out;
    for (const SectionDef &s : tmpl.sections) {
        for (const TopicDef &t : s.topics) {
            if (!isTopicDone(t.id))
                out.append({s, t});
        }
    }
    return out;
}

// Returns copies; a change to one has to be made in findings itself to be kept. An empty topicId
// selects the findings raised on their own.
QList<Finding> Inspection::findingsForTopic(const QString &topicId) const
{
    QList<Finding> out;
    for (const Finding &f : findings) {
        if (f.topicId == topicId)
            out.append(f);
    }
    return out;
}

QList<Job> Inspection::jobsForTopic(const QString &topicId) const
{
    QList<Job> out;
    for (const Job &j : jobs) {
        if (j.topicId == topicId)
            out.append(j);
    }
    return out;
}

// Ids are not made unique: a photo used by both an answer and a finding is listed twice.
QStringList Inspection::allPhotoIds() const
{
    QStringList out;
    for (const auto &entry : answers)
        out += entry.second.photoIds;
    for (const Finding &f : findings)
        out += f.photoIds;
    for (const Job &j : jobs)
        out += j.photoIds;
    out += signaturePhotoIds();
    return out;
}

QStringList Inspection::signaturePhotoIds() const
{
    QStringList out;
    for (const Signature &s : signatures) {
        if (!s.photoId.isEmpty())
            out.append(s.photoId);
    }
    return out;
}

// The first signature in the role wins. The pointer refers into signatures, so it must not be kept
// across a change to that list.
const Signature *Inspection::signatureFor(const QString &role) const
{
    for (const Signature &s : signatures) {
        if (s.role == role)
            return &s;
    }
    return nullptr;
}

QString Inspection::headerValue(HeaderValue which) const
{
    // The whole label must match: "DATE" is found, "Date of visit" is not. The first match
    // decides, even when its value is empty.
    const auto labelled = [this](const QString &label) {
        for (const TopicDef &f : tmpl.initialFields) {
            if (f.label.compare(label, Qt::CaseInsensitive) == 0)
                return initialData.value(f.id);
        }
        return QString();
    };
    switch (which) {
    case HeaderValue::vessel:
        // A vessel selector takes precedence over a label, and its value is returned even when
        // empty; the label is tried only when the template has no selector at all.
        for (const TopicDef &f : tmpl.initialFields) {
            if (f.isVesselSelector())
                return initialData.value(f.id);
        }
        // A form whose vessel field carries no vesselKey (made by hand) names it only by label.
        return labelled(QStringLiteral("Vessel"));
    case HeaderValue::date:
        return labelled(QStringLiteral("Date"));
    case HeaderValue::department:
        return labelled(QStringLiteral("Department"));
    }
    return {};
}
