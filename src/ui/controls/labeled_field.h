#pragma once

#include <QWidget>

// A form field's frame: the label (with a red " *" when the field is required) above the
// control, 5 apart, and 14 of space below the whole.
class LabeledField : public QWidget
{
    Q_OBJECT
public:
    LabeledField(const QString &label, QWidget *child, bool required = false, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

private:
    QWidget *m_child;
};
