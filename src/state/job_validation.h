#pragma once

#include "core/job.h"
#include "core/lookups.h"

#include <QString>
#include <QStringList>

// What a job needs before it can be saved. As for findings, a lookup field is required only
// while its list offers something to pick: a template without job types or departments must
// not make a job impossible to record. The title is always required.
namespace jobvalidation {

// The messages in order: "Job Type is required.", "Department is required.", "Title is
// required."; title is the text of the title field as typed.
QStringList errors(const Lookups &lookups, const Job &draft, const QString &title);

} // namespace jobvalidation
