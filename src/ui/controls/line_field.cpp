/*
 * Implements a text field that tells the user's typing apart from values set by code, with an
 * optional filter for number characters.
 */
#include "ui/controls/line_field.h"

#include <QValidator>

namespace {

// Takes out every character that a number cannot hold, keeping the cursor after the same
// characters it was after.
class NumberCharacters : public QValidator
{
public:
    using QValidator::QValidator;

    // Filters instead of refusing, so the answer is Acceptable whatever is left; the order of
    // signs and separators is not checked. With the cursor after the "a" in "12a3", the text
    // becomes "123" and the cursor moves from 3 to 2.
    State validate(QString &input, int &position) const override
    {
        QString kept;
        kept.reserve(input.size());
        int cursor = position;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            // isDigit also accepts digits of other scripts; the limit of 128 keeps only 0 to 9.
            if (c.isDigit() && c.unicode() < 128)
                kept.append(c);
            else if (c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('-'))
                kept.append(c);
            else if (i < position)
                --cursor;
        }
        input = kept;
        position = cursor;
        return Acceptable;
    }
};

} // namespace

LineField::LineField(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
    // textEdited stays silent on setText, so setModelText causes no edited signal.
    connect(this, &QLineEdit::textEdited, this, &LineField::edited);
}

void LineField::setModelText(const QString &text)
{
    if (hasFocus() || text == this->text())
        return;
    setText(text);
}

void LineField::setNumbersOnly()
{
    setValidator(new NumberCharacters(this));
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}
