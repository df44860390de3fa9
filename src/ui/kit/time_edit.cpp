#include "ui/kit/time_edit.h"

#include <QLocale>

TimeEdit::TimeEdit(QTime initial, QWidget *parent)
    : QTimeEdit(initial, parent)
{
    // The C locale: no day-period marker and no other digits can slip into the field.
    setLocale(QLocale::c());
    setDisplayFormat(format);
    setAccessibleName(QStringLiteral("Time"));
}
