/*
 * Joins the closed flag with the date test; closing ends overdue.
 */
#include "finding_overdue.h"

#include "dates.h"
#include "finding.h"

bool isFindingOverdue(const Finding &finding)
{
    return !finding.closed && isOverdue(finding.dueDate);
}
