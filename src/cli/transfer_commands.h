#pragma once

#include <QString>
#include <QTextStream>

class AppState;

// The commands that write into the data folder, over the loaded state as the window's backup
// page and inspection import use it; the caller holds the data-folder lock. Each prints what it
// did to out and returns the exit status; a failure arrives as an exception.

// `hullmark backup FILE`: every file of the data folder into one archive. Files that could not
// be read are left out, named on err, and make the status 1.
int backUpDataFolder(AppState &state, const QString &file, QTextStream &out, QTextStream &err);

// `hullmark restore --add-missing|--replace FILE`: the archive is checked whole first.
int restoreBackup(AppState &state, const QString &file, bool replace, QTextStream &out);

// `hullmark import-inspection FILE`: an inspection of an id the folder holds is kept beside it
// under a new id, never replaced.
int importInspection(AppState &state, const QString &file, QTextStream &out);
