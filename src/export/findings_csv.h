#pragma once

#include "export/register_row.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The rows as CSV text: UTF-8 with a byte order mark (so that spreadsheet programs take it as
// UTF-8), a header line, RFC 4180 quoting, CRLF line ends, dates as yyyy-MM-dd. A text starting
// with =, +, - or @ gets a leading single quote, so that a spreadsheet never runs it as a formula.
QByteArray findingsCsv(const QList<RegisterRow> &rows, const RegisterProgress &progress = {});

// Writes findingsCsv of the rows to the file at the path, replacing it atomically (see
// saveAtomically): blocking, for the thread pool. A failure throws StoreError and leaves no
// partial file.
void writeFindingsCsv(const QString &path, const QList<RegisterRow> &rows,
                      const RegisterProgress &progress = {});
