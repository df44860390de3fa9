#pragma once

#include "core/topic_def.h"

#include <QString>

#include <functional>

class QWidget;

// The one place that turns a field's type into the control that takes its value: the answer
// of a topic on its card, the value of a header field in the header form. The control shows
// the value's stored text and reports a change as the new stored text.
namespace answercontrol {

// Where the control stands. On a topic card a text is typed in the card's large font, a long
// text has several lines, a number field keeps only the characters of a number, choices are
// chips (Yes, No and N/A when the topic names none) and every hint may come from the topic.
// In the header form long texts and choices are one line of text, a number field filters
// nothing, and only text fields take the field's hint.
enum class Place { topicCard, headerForm };

// A change: the new stored text, and whether it was typed (a text, long text or number field:
// more typing may follow) rather than picked.
using OnChange = std::function<void(const QString &value, bool typed)>;

// The control of the field's type showing the stored value.
QWidget *make(const TopicDef &field, const QString &value, Place place, OnChange onChange,
              QWidget *parent = nullptr);

// Shows another stored value in a control that make() built; nothing happens when it shows it
// already, and a text field with the focus keeps the text being typed.
void show(QWidget *control, const QString &value);

// Locks a control that make() built: a text can still be read, selected and copied; the
// other controls are disabled.
void setReadOnly(QWidget *control, bool readOnly);

} // namespace answercontrol
