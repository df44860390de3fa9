/*
 * Turns a finding or a job into the texts its rows show. Both overloads work out the due text
 * first, because the summary repeats it, and pass the optional parts through joined(), which drops
 * the empty ones so that a missing value leaves no stray separator.
 */
#include "ui/screens/records/record_text.h"

#include "core/dates.h"
#include "core/finding.h"
#include "core/finding_overdue.h"
#include "core/job.h"

namespace {

QString dueText(const std::optional<DateTime> &due)
{
    return due ? QStringLiteral("Due: %1").arg(formatDate(due)) : QString();
}

} // namespace

RecordText RecordText::of(const Finding &finding)
{
    RecordText text;
    text.title = finding.title.isEmpty() ? QStringLiteral("(untitled finding)") : finding.title;
    text.due = dueText(finding.dueDate);
    text.overdue = isFindingOverdue(finding);
    text.summary
        = joined({finding.category, text.due, finding.closed ? QStringLiteral("Closed") : QString()});
    // A subcategory alone does not count: without topic code and category, codes stays empty even
    // if a subcategory is set.
    if (!finding.topicCode.isEmpty() || !finding.category.isEmpty())
        text.codes = joined({finding.topicCode, finding.category, finding.subcategory});
    return text;
}

RecordText RecordText::of(const Job &job)
{
    RecordText text;
    text.title = job.title.isEmpty() ? QStringLiteral("(untitled job)") : job.title;
    text.due = dueText(job.dueDate);
    // A completed job is not overdue, however old its due date.
    text.overdue = !job.completed && isOverdue(job.dueDate);
    text.summary = joined({job.jobType, text.due, job.completed ? QStringLiteral("Completed") : QString()});
    text.codes = joined({job.topicCode, job.jobType, job.department});
    return text;
}

QString RecordText::joined(const QStringList &parts)
{
    QStringList shown;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            shown.append(part);
    }
    return shown.join(QStringLiteral("  -  "));
}
