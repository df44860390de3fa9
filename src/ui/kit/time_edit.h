#pragma once

#include <QTimeEdit>

// The one way a time of day is typed: hours and minutes on the 24-hour clock ("HH:mm") with
// Latin digits, whatever the system's locale, as every time is shown in the program.
class TimeEdit : public QTimeEdit
{
    Q_OBJECT
public:
    static inline const QString format = QStringLiteral("HH:mm");

    explicit TimeEdit(QTime initial, QWidget *parent = nullptr);
};
