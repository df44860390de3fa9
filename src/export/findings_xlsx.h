#pragma once

#include "export/register_row.h"

#include <QList>
#include <QString>

// Writes the rows as an Excel workbook of one sheet to the file at the path, replacing it
// atomically (see saveAtomically): blocking, for the thread pool. The header row is bold, frozen
// and carries an autofilter over the rows; dates are real dates; every text, the status too, is
// a string cell, so that a text like "=HYPERLINK(...)" is never run as a formula; column widths
// follow the longest text. A failure, a sheet name a workbook refuses included, throws
// StoreError and leaves no partial file.
// One sheet of a workbook: its name ("Findings", "Jobs") and its rows.
struct RegisterSheet
{
    QString name;
    QList<RegisterRow> rows;
};

// Writes the sheets, in order, as one workbook, as writeFindingsXlsx writes one.
void writeRegisterXlsx(const QString &path, const QList<RegisterSheet> &sheets,
                       const RegisterProgress &progress = {});

void writeFindingsXlsx(const QString &path, const QList<RegisterRow> &rows,
                       const QString &sheetName = QStringLiteral("Findings"),
                       const RegisterProgress &progress = {});
