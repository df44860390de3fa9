#pragma once

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// A form field's frame: the label (with a red " *" when the field is required) above the
// control, 5 apart, and 14 of space below the whole. A refused field is marked: its control
// takes a red border and its message stands under it in red.
class LabeledField : public QWidget
{
    Q_OBJECT
public:
    LabeledField(const QString &label, QWidget *child, bool required = false, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    QString label() const { return m_label; }
    // Places a small widget (a badge) after the label.
    void addToLabelRow(QWidget *widget);

    // Marks the field with the message, or takes the mark away (empty message).
    void setError(const QString &message);
    QString error() const { return m_error; }
    // The widget that takes the focus for the field: the control or its first focusable part.
    QWidget *focusTarget() const;

    // The message of a required field left empty: "{label} is required.".
    static QString requiredMessage(const QString &label);
    // Marks every field under the form that a message names ("{label} is required.") with it
    // and takes the mark from the others. Returns the field of the first message that names
    // one (messages come in the order of the form), or nullptr.
    static LabeledField *markFields(const QWidget *form, const QStringList &messages);

private:
    QWidget *m_child;
    QString m_label;
    QHBoxLayout *m_labelRow;
    QVBoxLayout *m_column;
    QLabel *m_message = nullptr;
    QString m_error;
};
