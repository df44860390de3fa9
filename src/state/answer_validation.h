#pragma once

#include "core/inspection.h"
#include "core/topic_def.h"
#include "core/validation_rule.h"

#include <QString>
#include <QStringList>

// When a topic's rules apply and which messages an answer produces. The messages never
// block anything; the topic card shows them under the answer.
namespace answervalidation {

// The messages for the topic in the inspection, in rule order; empty when all is satisfied.
// Reads the topic's existing answer and never creates one.
QStringList validationErrors(const Inspection &inspection, const TopicDef &topic);

// Whether the topic card marks remarks as required: some rule demanding remarks applies to
// the value, and the value is not empty (a value of blanks counts).
bool remarksRequired(const TopicDef &topic, const QString &value);

} // namespace answervalidation
