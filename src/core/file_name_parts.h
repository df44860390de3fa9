#pragma once

#include <QString>

struct Inspection;

// The parts of the names of files made from an inspection (reports, inspection files).

// The vessel as a part of a file name: only ASCII letters, digits, "_", "-" and white space,
// trimmed; empty when the inspection names no vessel.
QString fileNameVessel(const Inspection &inspection);
// The day the inspection is of, "yyyy-MM-dd": the start of its date field, or the day it was
// started when that holds no date.
QString fileNameDay(const Inspection &inspection);
