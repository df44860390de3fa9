#pragma once

#include "core/template.h"

#include <QString>
#include <QStringList>

// The built-in sample form an empty store receives when the form asset is missing.
Template buildSampleTemplate();

// Whether a date field with this label should also ask for the time of day: "date" and
// "time" next to each other, joined by blanks, "/", "&", "-" or "and", in any letter case.
bool wantsTimeOfDay(const QString &label);

// The departments offered by the built-in forms.
QStringList builtInDepartments();
// The finding types and job types offered by the built-in forms.
QStringList builtInFindingTypes();
QStringList builtInJobTypes();

// Topic builders shared by the built-in forms: a new identifier, no hint and no rules.
TopicDef makeTopic(const QString &code, const QString &label, FieldType type, bool allowRemarks = true,
                   const QStringList &options = {});
// A choice topic offering "Yes", "No", "N/S" and "N/A", with remarks.
TopicDef makeYesNoTopic(const QString &code, const QString &label);
