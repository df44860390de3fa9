#pragma once

#include "export/findings_xlsx.h"

#include <QDate>
#include <QFuture>
#include <QString>

struct Inspection;

// The findings of one inspection as a spreadsheet for the office (export/findings_xlsx.h).

// "{vessel} {yyyy-MM-dd} findings.xlsx", as the reports name the vessel and the day.
QString findingsSheetName(const Inspection &inspection);

// Writes the findings of the inspection as it is now to the path, off the user-interface
// thread; fails with a StoreError naming the problem, leaving no file.
QFuture<void> saveFindingsSheet(const Inspection &inspection, const QString &path);

// The fleet's register as a spreadsheet: "Findings register {yyyy-MM-dd}.{extension}".
QString registerSheetName(const QDate &day, const QString &extension);

enum class SheetFormat { xlsx, csv };

// Writes the sheets to the path off the user-interface thread: a workbook of them all, or the
// first one's rows as CSV. The progress is told on the writing thread. Fails with a StoreError
// naming the problem, leaving no file.
QFuture<void> saveRegisterSheets(QList<RegisterSheet> sheets, const QString &path, SheetFormat format,
                                 RegisterProgress progress = {});
