/*
 * Builds a heading whose capitals are stored in the label, so text() returns the upper-case form.
 */
#include "ui/controls/group_label.h"

#include "ui/kit/theme.h"

GroupLabel::GroupLabel(const QString &text, QWidget *parent)
    : QLabel(text.toUpper(), parent)
{
    QFont font = appFont(11, 700);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    setFont(font);
    setRole(this, role::groupLabel);
    setContentsMargins(16, 14, 16, 4);
}
