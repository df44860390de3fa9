/*
 * Edits a template in place: its outline, its topics' answer types and rules, and its dropdown
 * lists. New topics and renumbered ones take their codes from the same helper, so a topic added at
 * the end of a section already has the code that renumber would give it. Both forms of
 * lookupEntries find their list through simpleList, while the subcategories are reached by
 * category name.
 */
#include "template_rules.h"

#include "ids.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The result has the form that renumber recognises, so a code made here follows its topic when
// sections or topics move.
QString positionCode(qsizetype section, qsizetype position)
{
    return QStringLiteral("%1.%2").arg(section).arg(position);
}

// The member holding a list that is not one of subcategories, or none.
QStringList Lookups::*simpleList(LookupList list)
{
    switch (list) {
    case LookupList::findingTypes:
        return &Lookups::findingTypes;
    case LookupList::departments:
        return &Lookups::departments;
    case LookupList::jobTypes:
        return &Lookups::jobTypes;
    case LookupList::vessels:
        return &Lookups::vessels;
    case LookupList::subcategories:
        break;
    }
    // Null tells both forms of lookupEntries that the list depends on a category.
    return nullptr;
}

} // namespace

void renumber(Template &tmpl)
{
    static const QRegularExpression positionForm(QStringLiteral("^\\d+\\.\\d+$"));
    for (qsizetype i = 0; i < tmpl.sections.size(); ++i) {
        SectionDef &section = tmpl.sections[i];
        section.number = int(i + 1);
        for (qsizetype j = 0; j < section.topics.size(); ++j) {
            TopicDef &topic = section.topics[j];
            // Every topic takes up a position, even one whose code is kept: in section 3 the codes
            // "1.7", "SAF", "1.9" become "3.1", "SAF", "3.3".
            if (positionForm.match(topic.code).hasMatch())
                topic.code = positionCode(i + 1, j + 1);
        }
    }
}

SectionDef newSection(const QString &title, qsizetype count)
{
    SectionDef section;
    section.id = newId();
    section.number = int(count) + 1;
    section.title = title;
    return section;
}

QStringList defaultChoiceOptions()
{
    return {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("N/A")};
}

TopicDef newTopic(int sectionNumber, qsizetype count)
{
    TopicDef topic;
    topic.id = newId();
    topic.code = positionCode(sectionNumber, count + 1);
    topic.label = QStringLiteral("New topic");
    topic.type = FieldType::choice;
    topic.options = defaultChoiceOptions();
    return topic;
}

bool usesOptions(const TopicDef &topic)
{
    return topic.type == FieldType::choice || topic.type == FieldType::dropdown;
}

void setAnswerType(TopicDef &topic, FieldType type)
{
    topic.type = type;
    // Options kept from an earlier choice or dropdown win over the default ones.
    if (type == FieldType::choice && topic.options.isEmpty())
        topic.options = defaultChoiceOptions();
}

ValidationRule newRule(const TopicDef &topic)
{
    ValidationRule rule;
    // The options a topic keeps while its type takes none are no answer it can be given.
    if (usesOptions(topic) && !topic.options.isEmpty())
        rule.whenValueEquals = topic.options.first();
    rule.requireRemarks = true;
    return rule;
}

bool hasDemandingRule(const TopicDef &topic)
{
    // A rule with all three flags off demands nothing and does not count; neither does an empty
    // list.
    return std::any_of(topic.rules.begin(), topic.rules.end(), [](const ValidationRule &rule) {
        return rule.requireRemarks || rule.requireFinding || rule.requirePhoto;
    });
}

// Returns a reference into lookups, so the caller's edits change the template directly.
QStringList &lookupEntries(Lookups &lookups, LookupList list, const QString &category)
{
    if (QStringList Lookups::*simple = simpleList(list))
        return lookups.*simple;
    return lookups.subcategories[category];
}

QStringList lookupEntries(const Lookups &lookups, LookupList list, const QString &category)
{
    if (QStringList Lookups::*simple = simpleList(list))
        return lookups.*simple;
    return lookups.subcategoriesFor(category);
}

bool addCategory(Lookups &lookups, const QString &name)
{
    // The comparison is exact and case-sensitive: "Deck" and "deck" are two categories.
    if (lookups.categories.contains(name))
        return false;
    lookups.categories.append(name);
    lookups.subcategories.insert(name, {});
    return true;
}

void deleteCategory(Lookups &lookups, const QString &name)
{
    lookups.subcategories.remove(name);
    lookups.categories.removeOne(name);
}
