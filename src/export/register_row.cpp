/*
 * Flattens register items into rows of plain values and reads those rows back by column.
 * findingRowsOf filters an inspection's items down to findings and passes each through
 * registerRowOf. registerText and registerDate split the columns between them: each gives an empty
 * result for the other's.
 */
#include "export/register_row.h"

#include "core/inspection.h"

QList<RegisterRow> findingRowsOf(const Inspection &inspection)
{
    // Read once, so that all rows are judged by the same day even when midnight passes during the
    // loop.
    const QDate today = QDate::currentDate();
    QList<RegisterRow> rows;
    for (const RegisterItem &item : registerItemsOf(inspection)) {
        if (item.kind == RegisterItem::Kind::finding)
            rows.append(registerRowOf(item, today));
    }
    return rows;
}

RegisterRow registerRowOf(const RegisterItem &item, const QDate &today)
{
    RegisterRow row;
    row.vessel = item.vessel;
    row.inspectionDate = item.inspectionDate;
    row.templateName = item.templateName;
    row.topicCode = item.topicCode;
    row.title = item.title;
    row.category = item.category;
    row.subcategory = item.subcategory;
    row.type = item.type;
    row.department = item.department;
    row.dueDate = item.dueDate;
    // Worked out here and stored as text, so a row kept past its day does not turn overdue by
    // itself.
    row.status = registerStatus(item, today);
    row.notes = item.notes;
    return row;
}

QStringList registerHeaders()
{
    // Must follow the order of RegisterColumn, entry for entry: Status is at index 10 in both.
    return {QStringLiteral("Vessel"),      QStringLiteral("Inspection date"),
            QStringLiteral("Template"),    QStringLiteral("Topic"),
            QStringLiteral("Title"),       QStringLiteral("Category"),
            QStringLiteral("Subcategory"), QStringLiteral("Type"),
            QStringLiteral("Department"),  QStringLiteral("Due date"),
            QStringLiteral("Status"),      QStringLiteral("Notes")};
}

QString registerText(const RegisterRow &row, RegisterColumn column)
{
    // Without a default, compilers can warn when a new column is not handled here.
    switch (column) {
    case RegisterColumn::vessel:
        return row.vessel;
    case RegisterColumn::templateName:
        return row.templateName;
    case RegisterColumn::topicCode:
        return row.topicCode;
    case RegisterColumn::title:
        return row.title;
    case RegisterColumn::category:
        return row.category;
    case RegisterColumn::subcategory:
        return row.subcategory;
    case RegisterColumn::type:
        return row.type;
    case RegisterColumn::department:
        return row.department;
    case RegisterColumn::status:
        return row.status;
    case RegisterColumn::notes:
        return row.notes;
    case RegisterColumn::inspectionDate:
    case RegisterColumn::dueDate:
        break;
    }
    return {};
}

QDate registerDate(const RegisterRow &row, RegisterColumn column)
{
    if (column == RegisterColumn::inspectionDate)
        return row.inspectionDate;
    // A row without a due date falls through to the invalid date, so the optional is never read
    // empty.
    if (column == RegisterColumn::dueDate && row.dueDate)
        return *row.dueDate;
    return {};
}
