#pragma once

#include <QTextStream>

class DataFolder;

// `hullmark list [--json]`: the inspections of the data folder, most recently changed first,
// each with its id, vessel, first day (yyyy-MM-dd), template, status and answered/total topics; as lines of
// tab-separated fields, or as one JSON array. Copies and unreadable files are left out (check
// names them). Returns the exit status.
int listInspections(DataFolder &folder, bool json, QTextStream &out);
