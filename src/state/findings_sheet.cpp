/*
 * Names the office's spreadsheets and writes them on the global thread pool from rows captured
 * beforehand, so the writing thread does not read the live inspection.
 */
#include "state/findings_sheet.h"

#include "core/file_name_parts.h"
#include "core/inspection.h"
#include "export/findings_csv.h"
#include "export/findings_xlsx.h"
#include "export/register_row.h"
#include "store/pool_task.h"

#include <QThreadPool>

QString findingsSheetName(const Inspection &inspection)
{
    const QString vessel = fileNameVessel(inspection);
    // Both values go in with one arg call, so a "%2" inside a vessel's name stays plain text;
    // simplified then turns runs of spaces into one.
    return QStringLiteral("%1 %2 findings.xlsx")
        .arg(vessel.isEmpty() ? QStringLiteral("Inspection") : vessel, fileNameDay(inspection))
        .simplified();
}

QFuture<void> saveFindingsSheet(const Inspection &inspection, const QString &path)
{
    // The rows are taken now: later changes of the inspection do not reach the writing thread.
    return runInPool(*QThreadPool::globalInstance(),
                     [rows = findingRowsOf(inspection), path] { writeFindingsXlsx(path, rows); });
}

QString registerSheetName(const QDate &day, const QString &extension)
{
    return QStringLiteral("Findings register %1.%2").arg(day.toString(Qt::ISODate), extension);
}

QFuture<void> saveRegisterSheets(QList<RegisterSheet> sheets, const QString &path, SheetFormat format,
                                 RegisterProgress progress)
{
    // CSV takes just the first sheet. first() must not be called on an empty list, so no sheets
    // means no rows.
    return runInPool(*QThreadPool::globalInstance(), [sheets = std::move(sheets), path, format, progress] {
        if (format == SheetFormat::csv)
            writeFindingsCsv(path, sheets.isEmpty() ? QList<RegisterRow>() : sheets.first().rows, progress);
        else
            writeRegisterXlsx(path, sheets, progress);
    });
}
