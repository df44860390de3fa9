/*
 * Checks one topic's answer against its definition and collects messages for the user. The
 * required check comes first and stands alone for a blank value; the topic's rules are consulted
 * only for a value that is given.
 */
#include "state/answer_validation.h"

#include "core/dates.h"

namespace answervalidation {

QStringList validationErrors(const Inspection &inspection, const TopicDef &topic)
{
    QStringList errors;
    const Answer *answer = inspection.existingAnswer(topic.id);
    const QString value = answer ? answer->value : QString();
    // A skipped topic counts as dealt with, so a blank value then gives no message.
    if (topic.required && isBlank(value) && !(answer && answer->skipped))
        errors.append(QStringLiteral("This topic must be answered."));
    if (isBlank(value))
        return errors; // rules apply only to a given answer

    // From here on answer is not null, since a value that is not blank can only have come from
    // one. A rule with several demands can add several messages: remarks and a photo both missing
    // give two.
    for (const ValidationRule &rule : topic.rules) {
        if (!rule.requireRemarks && !rule.requireFinding && !rule.requirePhoto)
            continue;
        if (!rule.appliesTo(value))
            continue;
        if (rule.requireRemarks && isBlank(answer->remarks))
            errors.append(QStringLiteral("Remarks are required for the answer \"%1\".").arg(value));
        if (rule.requireFinding && inspection.findingsForTopic(topic.id).isEmpty())
            errors.append(QStringLiteral("A Finding is required for the answer \"%1\".").arg(value));
        if (rule.requirePhoto && answer->photoIds.isEmpty())
            errors.append(QStringLiteral("A photo is required for the answer \"%1\".").arg(value));
    }
    return errors;
}

bool remarksRequired(const TopicDef &topic, const QString &value)
{
    if (value.isEmpty())
        return false;
    for (const ValidationRule &rule : topic.rules) {
        if (rule.requireRemarks && rule.appliesTo(value))
            return true;
    }
    return false;
}

} // namespace answervalidation
