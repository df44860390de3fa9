#pragma once

#include "answer.h"
#include "finding.h"
#include "job.h"
#include "ordered_map.h"
#include "signature.h"
#include "template.h"
#include "topic_status.h"

#include <optional>
#include <utility>

// The header values the program reads itself (lists, report names, new findings and jobs).
enum class HeaderValue { vessel, date, department };

// One filled copy of a template for one vessel. The inspection keeps its own frozen copy of
// the template (tmpl, JSON key "template"); later template edits never reach it.
struct Inspection
{
    QString id;
    QString templateId;
    Template tmpl;
    OrderedMap<QString, QString> initialData; // header field id -> value
    OrderedMap<QString, Answer> answers; // topic id -> answer
    QList<Finding> findings;
    QList<Job> jobs;
    OrderedMap<QString, QString> photoCaptions; // photo id -> one-line caption; JSON: absent when none
    QList<Signature> signatures; // in the order signed; JSON: absent when none
    bool completed = false;
    std::optional<DateTime> completedAt; // when it was last completed; JSON: absent when none
    DateTime createdAt = DateTime::now();
    DateTime updatedAt = DateTime::now();

    // Throws FormatError when the object is not a readable inspection.
    static Inspection fromJson(const JsonReader &json);
    static Inspection fromJson(const boost::json::object &object) { return fromJson(JsonReader(object)); }
    boost::json::object toJson() const;

    // The topic's answer, added empty at the end when there is none.
    Answer &answerFor(const QString &topicId);
    // The topic's answer or nullptr; never adds one.
    const Answer *existingAnswer(const QString &topicId) const;

    TopicStatus statusOf(const QString &topicId) const;
    // Answered or with an issue.
    bool isTopicDone(const QString &topicId) const;
    int answeredCountIn(const SectionDef &section) const;
    int totalAnswered() const;
    // Every topic not done, sections in template order, topics in section order.
    QList<std::pair<SectionDef, TopicDef>> unansweredTopics() const;
    QList<Finding> findingsForTopic(const QString &topicId) const;
    QList<Job> jobsForTopic(const QString &topicId) const;
    // Photos of every answer (map order), then of every finding, then of every job, then of
    // every signature.
    QStringList allPhotoIds() const;
    // The photos of the signatures, in signature order.
    QStringList signaturePhotoIds() const;
    // The signature given in the role, or nullptr.
    const Signature *signatureFor(const QString &role) const;
    // The value of the header field that holds it, empty when there is none or it has none:
    // for the vessel the vessel selector's; for the date and the department, which no key
    // marks, the first field so labelled, ignoring case.
    QString headerValue(HeaderValue which) const;

    friend bool operator==(const Inspection &, const Inspection &) = default;
};
