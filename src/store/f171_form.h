#pragma once

#include "core/ordered_map.h"
#include "core/template.h"

#include <QString>
#include <QStringList>

#include <optional>

// The shipped form and category assets, compiled in as resources.
inline const QString f171FormAsset = QStringLiteral(":/assets/f171_form.txt");
inline const QString findingCategoriesAsset = QStringLiteral(":/assets/findings_categories.txt");

// Categories and their subcategories, each list sorted by its leading number.
struct FindingCategories
{
    QStringList categories;
    OrderedMap<QString, QStringList> subcategories; // categories in file order
};

// The form described by the form asset's text ("#number|title" headings, "code|label"
// topics), with the categories of the category text when it yields any. Stores nothing.
// Its identifiers come from its form code and the revision of the two texts (a digest of
// them), its parts' from their places: two computers that seed apart build the same form, whose
// file a sync tool then finds the same on both sides.
Template buildF171Template(const QString &formText, const std::optional<QString> &categoryText);

// "#name" lines are categories, other lines subcategories of the latest category.
FindingCategories parseFindingCategories(const QString &text);
