#pragma once

#include <QString>
#include <QStringList>

struct Finding;
struct Job;

// The texts of a finding or a job as its rows show it, wherever it is listed: under its topic
// on the topic card, and on the findings and jobs pages.
struct RecordText
{
    // The title, or "(untitled finding)" / "(untitled job)".
    QString title;
    // Under its topic: the category (a job's type), "Due: {date}" and "Closed" ("Completed").
    QString summary;
    // On its page: the topic code, the category and subcategory (a job's type and department).
    // A finding without topic code and category has none.
    QString codes;
    // "Due: {date}", empty without a due date.
    QString due;
    // Not closed (completed) and due before today.
    bool overdue = false;

    static RecordText of(const Finding &finding);
    static RecordText of(const Job &job);

    // The non-empty parts joined by "  -  ".
    static QString joined(const QStringList &parts);
};
