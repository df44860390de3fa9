#pragma once

#include "ui/kit/icons.h"

#include <QFrame>

class QLabel;
class QToolButton;

// The box of a field whose value comes from a picker (dates, date and time): the value's text
// at 15, or the hint in muted grey; at the end an icon while empty, or a clear button. A tap on
// the box, Space or Enter runs pick(); the clear button runs clear().
class PickerBox : public QFrame
{
    Q_OBJECT
public:
    // The text is empty when there is no value.
    PickerBox(const QString &text, const QString &hint, Icon emptyIcon, QWidget *parent = nullptr);

    QString text() const { return m_value; }
    // The clear button, shown when there is a value (else nullptr).
    QToolButton *clearButton() const { return m_value.isEmpty() ? nullptr : m_clear; }

protected:
    // Shows the value's text (empty: the hint and the icon); nothing happens when it is equal.
    void setText(const QString &text);

    virtual void pick() = 0;
    virtual void clear() = 0;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_value;
    QString m_hint;
    QLabel *m_text;
    QLabel *m_icon;
    QToolButton *m_clear;
    bool m_pressed = false;
};
