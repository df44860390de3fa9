/*
 * Checks a job draft for blank fields, counting text of spaces only as blank, and returns one
 * message per gap; an empty list means that nothing required is missing.
 */
#include "state/job_validation.h"

namespace jobvalidation {

QStringList errors(const Lookups &lookups, const Job &draft, const QString &title)
{
    QStringList messages;
    if (draft.jobType.trimmed().isEmpty() && !lookups.jobTypes.isEmpty())
        messages.append(QStringLiteral("Job Type is required."));
    if (draft.department.trimmed().isEmpty() && !lookups.departments.isEmpty())
        messages.append(QStringLiteral("Department is required."));
    if (title.trimmed().isEmpty())
        messages.append(QStringLiteral("Title is required."));
    return messages;
}

} // namespace jobvalidation
