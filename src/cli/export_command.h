#pragma once

#include <QTextStream>

class DataFolder;
struct Invocation;

// `hullmark export`: the report of each chosen inspection (pdf, docx) or its findings
// spreadsheet (xlsx), made as the export page makes them and saved into the output folder
// under the name that page offers; two of one name get " (2)", " (3)" ... before the
// extension. Several reports are made at once, one per processor core. Every id and the
// output folder are checked before anything is written (CommandError). One line per file on
// err as it is written, and one per report that failed. Returns the exit status: 1 when one
// failed.
int exportReports(DataFolder &folder, const Invocation &invocation, QTextStream &err);
