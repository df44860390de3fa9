#pragma once

#include "core/register_item.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct Inspection;

// One finding as the register lists it and the spreadsheets carry it: plain texts, already
// resolved from the inspection and its form.
struct RegisterRow
{
    QString vessel;
    QDate inspectionDate; // invalid when the inspection has none: the cell stays empty
    QString templateName;
    QString topicCode;
    QString title;
    QString category;
    QString subcategory;
    QString type;
    QString department;
    std::optional<QDate> dueDate;
    QString status; // "Open", "Closed" or "Overdue"
    QString notes;
};

// The findings of one inspection, in its order: the vessel the finding names (else the
// inspection's), the day the inspection is of, its form's name, and the status the finding
// lists show ("Closed", "Overdue" when open past its due date, else "Open").
QList<RegisterRow> findingRowsOf(const Inspection &inspection);

// The row of a finding or job of the register, its status as of the day.
RegisterRow registerRowOf(const RegisterItem &item, const QDate &today);

// The columns of a register spreadsheet, in order.
enum class RegisterColumn {
    vessel,
    inspectionDate,
    templateName,
    topicCode,
    title,
    category,
    subcategory,
    type,
    department,
    dueDate,
    status,
    notes,
};
inline constexpr int registerColumnCount = 12;

// The header texts of the columns, in order.
QStringList registerHeaders();

// The text of a column of the row; for the date columns, none (they are written as dates).
QString registerText(const RegisterRow &row, RegisterColumn column);

// The date of a date column of the row; an invalid date when it has none or is no date column.
QDate registerDate(const RegisterRow &row, RegisterColumn column);

// Told how many rows are written of how many, now and then while a spreadsheet is written (on
// the writing thread). An empty callback is never called.
using RegisterProgress = std::function<void(qsizetype done, qsizetype total)>;
