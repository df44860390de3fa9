#include "export/register_row.h"

#include "core/dates.h"
#include "core/file_name_parts.h"
#include "core/finding_overdue.h"
#include "core/inspection.h"

QList<RegisterRow> findingRowsOf(const Inspection &inspection)
{
    const QString vessel = inspection.headerValue(HeaderValue::vessel);
    const QDate day = QDate::fromString(fileNameDay(inspection), Qt::ISODate);
    QList<RegisterRow> rows;
    rows.reserve(inspection.findings.size());
    for (const Finding &finding : inspection.findings) {
        RegisterRow row;
        row.vessel = finding.vessel.isEmpty() ? vessel : finding.vessel;
        row.inspectionDate = day;
        row.templateName = inspection.tmpl.name;
        row.topicCode = finding.topicCode;
        row.title = finding.title;
        row.category = finding.category;
        row.subcategory = finding.subcategory;
        row.type = finding.type;
        row.department = finding.department;
        row.dueDate = dayOf(finding.dueDate);
        row.status = finding.closed     ? QStringLiteral("Closed")
            : isFindingOverdue(finding) ? QStringLiteral("Overdue")
                                        : QStringLiteral("Open");
        row.notes = finding.notes;
        rows.append(row);
    }
    return rows;
}

QStringList registerHeaders()
{
    return {QStringLiteral("Vessel"),      QStringLiteral("Inspection date"),
            QStringLiteral("Template"),    QStringLiteral("Topic"),
            QStringLiteral("Title"),       QStringLiteral("Category"),
            QStringLiteral("Subcategory"), QStringLiteral("Type"),
            QStringLiteral("Department"),  QStringLiteral("Due date"),
            QStringLiteral("Status"),      QStringLiteral("Notes")};
}

QString registerText(const RegisterRow &row, RegisterColumn column)
{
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
    if (column == RegisterColumn::dueDate && row.dueDate)
        return *row.dueDate;
    return {};
}
