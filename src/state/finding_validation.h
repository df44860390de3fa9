#pragma once

#include "core/finding.h"
#include "core/lookups.h"

#include <QString>
#include <QStringList>

// What a finding needs before it can be saved. A lookup field is required only while its list
// offers something to pick: a template without categories, or a category without
// subcategories, must not make a finding impossible to record. The title is always required.
namespace findingvalidation {

// Whether the subcategory must be chosen: the chosen category offers subcategories or, while
// no category is chosen, some category of the list does.
bool subcategoryRequired(const Lookups &lookups, const QString &category);

// The messages in order: "Category is required.", "Subcategory is required.", "Title is
// required."; title is the text of the title field as typed.
QStringList errors(const Lookups &lookups, const Finding &draft, const QString &title);

} // namespace findingvalidation
