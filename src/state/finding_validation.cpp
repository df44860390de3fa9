/*
 * Checks a draft against the lookup lists and collects one message per missing field; an empty
 * list means nothing is missing. Text of spaces alone counts as blank.
 */
#include "state/finding_validation.h"

namespace {

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

namespace findingvalidation {

bool subcategoryRequired(const Lookups &lookups, const QString &category)
{
    if (!blank(category))
        return !lookups.subcategoriesFor(category).isEmpty();
    // One offered category with subcategories is enough: if A has none and B has two, the answer
    // is true until A is chosen.
    for (const QString &offered : lookups.categories) {
        if (!lookups.subcategoriesFor(offered).isEmpty())
            return true;
    }
    return false;
}

QStringList errors(const Lookups &lookups, const Finding &draft, const QString &title)
{
    QStringList messages;
    if (blank(draft.category) && !lookups.categories.isEmpty())
        messages.append(QStringLiteral("Category is required."));
    if (blank(draft.subcategory) && subcategoryRequired(lookups, draft.category))
        messages.append(QStringLiteral("Subcategory is required."));
    if (blank(title))
        messages.append(QStringLiteral("Title is required."));
    return messages;
}

} // namespace findingvalidation
