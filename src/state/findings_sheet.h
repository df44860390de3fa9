#pragma once

#include <QFuture>
#include <QString>

struct Inspection;

// The findings of one inspection as a spreadsheet for the office (export/findings_xlsx.h).

// "{vessel} {yyyy-MM-dd} findings.xlsx", as the reports name the vessel and the day.
QString findingsSheetName(const Inspection &inspection);

// Writes the findings of the inspection as it is now to the path, off the user-interface
// thread; fails with a StoreError naming the problem, leaving no file.
QFuture<void> saveFindingsSheet(const Inspection &inspection, const QString &path);
