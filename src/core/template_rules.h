#pragma once

#include "template.h"

#include <QString>
#include <QStringList>

// The rules by which a template's outline, topics and dropdown lists are edited.

// Numbers the sections from 1 in their order and rewrites each topic code made of digits, one
// full stop and digits to "{section}.{position}"; every other code stays as it is.
void renumber(Template &tmpl);

// A section with a fresh id, the title, no topics, numbered after the count sections before it.
SectionDef newSection(const QString &title, qsizetype count);

// The options a choice topic gets when it has none: "Yes", "No", "N/A".
QStringList defaultChoiceOptions();

// A topic with a fresh id at the end of the section numbered sectionNumber that holds count
// topics: coded "{section}.{count + 1}", labelled "New topic", a choice of the default options.
TopicDef newTopic(int sectionNumber, qsizetype count);

// Whether the answer type offers options (choice and dropdown).
bool usesOptions(const TopicDef &topic);

// Gives the topic another answer type. Options are kept when the type leaves choice or
// dropdown, for its return; a choice without options gets the default ones.
void setAnswerType(TopicDef &topic, FieldType type);

// A new rule of the topic: for its first option when its type offers options (every answer
// otherwise, or when it has none), demanding remarks.
ValidationRule newRule(const TopicDef &topic);

// Whether a rule of the topic demands remarks, a finding or a photo.
bool hasDemandingRule(const TopicDef &topic);

// The lists of the dropdowns that are edited entry by entry; the subcategories are one list
// per category.
enum class LookupList { subcategories, findingTypes, departments, jobTypes, vessels };

// The list; for the subcategories, that of the category (made, empty, when it has none).
QStringList &lookupEntries(Lookups &lookups, LookupList list, const QString &category);
// The entries of the list; none for a category without subcategories.
QStringList lookupEntries(const Lookups &lookups, LookupList list, const QString &category);

// Appends a category with an empty list of subcategories; false (and nothing changes) when the
// name is already a category, since two entries would share one list.
bool addCategory(Lookups &lookups, const QString &name);

// Removes the category's first entry and its subcategories.
void deleteCategory(Lookups &lookups, const QString &name);
