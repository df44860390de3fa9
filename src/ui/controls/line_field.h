#pragma once

#include <QLineEdit>

// A one-line text field bound to a value that lives elsewhere (an answer, a setting). Only the
// user's edits are reported (edited); the owner's value reaches the field through
// setModelText, which leaves a focused field alone: the text being typed, its cursor and its
// undo history are never replaced from code.
class LineField : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineField(const QString &text = {}, QWidget *parent = nullptr);

    // Takes the value while the field has no focus and shows another text.
    void setModelText(const QString &text);

    // Keeps only the characters of a number (digits, ".", "," and "-"): a typed or pasted
    // character of another kind is dropped, the rest stays.
    void setNumbersOnly();

Q_SIGNALS:
    void edited(const QString &text);
};
