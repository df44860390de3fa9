/*
 * Rewrites outdated parts of a stored template in place: rules, header fields, report texts,
 * finding types and date fields. The four migrations share no state, and each looks for the old
 * value before it writes, so a second run over its own result finds nothing and returns false.
 */
#include "state/template_upgrades.h"

#include "store/seed_data.h"

#include <algorithm>

namespace templateupgrades {
namespace {

bool demandsNothing(const ValidationRule &rule)
{
    return !rule.requireRemarks && !rule.requireFinding && !rule.requirePhoto;
}

bool upgradeDateField(TopicDef &field)
{
    if (field.type != FieldType::date || !wantsTimeOfDay(field.label))
        return false;
    field.type = FieldType::dateTime;
    return true;
}

} // namespace

bool dropMandatoryRemarks(Template &tmpl)
{
    bool changed = false;
    for (SectionDef &section : tmpl.sections) {
        for (TopicDef &topic : section.topics) {
            for (ValidationRule &rule : topic.rules) {
                if (rule.requireRemarks) {
                    rule.requireRemarks = false;
                    changed = true;
                }
            }
            // A rule that demanded remarks alone is empty by now and goes; one that also demands a
            // photo stays for the photo. Removal counts as a change by itself, because a rule may
            // have been stored demanding nothing.
            if (topic.rules.removeIf(demandsNothing) > 0)
                changed = true;
        }
    }
    return changed;
}

bool migrateHeaderFields(Template &tmpl)
{
    bool changed = false;
    const auto retired = [](const TopicDef &field) {
        return field.vesselKey == QStringLiteral("imo") || field.vesselKey == QStringLiteral("managedBy")
            || field.vesselKey == QStringLiteral("pi");
    };
    if (tmpl.initialFields.removeIf(retired) > 0)
        changed = true;
    for (TopicDef &field : tmpl.initialFields) {
        if (field.label == QStringLiteral("Port / Anchorage")) {
            field.label = QStringLiteral("Place");
            changed = true;
        }
    }
    // The whole text must match, here and for the revision below, so a text that was edited stays
    // as it is.
    if (tmpl.settings.exportIssueInfo == QStringLiteral("Issue A date: 31/12/2018")) {
        tmpl.settings.exportIssueInfo = QStringLiteral("Issue B date: 31/12/2018");
        changed = true;
    }
    if (tmpl.settings.exportRevision == QStringLiteral("Rev.03 dd 27.07.2026")) {
        tmpl.settings.exportRevision = QStringLiteral("Rev.02 dd 31.05.2023");
        changed = true;
    }
    return changed;
}

bool migrateFindingTypes(Template &tmpl)
{
    const QStringList older {QStringLiteral("Observation"), QStringLiteral("Non-conformity"),
                             QStringLiteral("Major non-conformity"), QStringLiteral("Recommendation")};
    // Lists compare by content and order: one with a type added, renamed or moved is left alone.
    if (tmpl.lookups.findingTypes != older)
        return false;
    tmpl.lookups.findingTypes
        = {QStringLiteral("Defect"), QStringLiteral("Deficiency"), QStringLiteral("ISM"),
           QStringLiteral("Maintenance"), QStringLiteral("Other")};
    return true;
}

bool migrateDateTimeTopics(Template &tmpl)
{
    bool changed = false;
    // The call stands before the ||; the other way round, the first change would short-circuit it
    // and leave the later fields unconverted.
    for (TopicDef &field : tmpl.initialFields)
        changed = upgradeDateField(field) || changed;
    for (SectionDef &section : tmpl.sections) {
        for (TopicDef &topic : section.topics)
            changed = upgradeDateField(topic) || changed;
    }
    return changed;
}

} // namespace templateupgrades
