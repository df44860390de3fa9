#pragma once

#include "backup/inspection_file.h"
#include "core/inspection.h"

#include <QFuture>
#include <QString>

#include <memory>

class AppState;

// One inspection carried between data folders as a file (backup/inspection_file.h): sent from
// the store, and taken in. The futures complete on the user-interface thread; the archive is
// written and read on the thread pool. Failures (StoreError) arrive in them.

// Writes the inspection's file to the destination: the inspection's pending save first, then
// its file and the photos it names as the store holds them (a photo the store lacks is left
// out). The inspection is a listed one, the object AppState holds.
QFuture<void> sendInspectionFile(AppState *state, std::shared_ptr<Inspection> inspection,
                                 QString destination);

// How messages name an inspection: by its vessel, or by its template's name without one.
QString inspectionNameForMessages(const Inspection &inspection);

// Reads and checks the inspection file on the thread pool (readInspectionFile); nothing of the
// data folder changes.
QFuture<InspectionFileContents> readInspectionFileAsync(QString path);

// What to do with a received inspection whose id a listed one has.
enum class ReceivedInspectionChoice {
    replace, // the stored one's file moves into the conflicts folder
    keepBoth, // the received one gets a new id
};

// Whether an inspection of the received one's id is listed: then the user chooses.
bool receivedInspectionClashes(const AppState &state, const InspectionFileContents &received);

struct ReceivedInspection
{
    std::shared_ptr<Inspection> inspection; // as listed now
    bool replaced = false;
    QString keptAs; // the file name the replaced one got in the conflicts folder
    bool newId = false; // kept beside one of the same id, or a file had its name
    int photosAdded = 0; // stored anew (the renamed ones among them)
    int photosRenamed = 0; // of another photo's id in the store, stored under a new one
    QStringList keptAside; // files of the received one that are no JPEG: their names in the conflicts folder

    // The snack bar's text: "Added the inspection of {vessel} with 3 photos.", and what was kept
    // aside.
    QString message() const;
};

// Adds the received inspection to the store and the list: first the photos the store lacks
// under their ids (a photo id the store holds with other bytes is stored under a new id, and
// the record names that), then the files that are no JPEG into the conflicts folder (under
// their own names when the store has no photo of that name, else under a new one), then the record, byte for
// byte unless an id changed. With a listed inspection of its id the choice decides; a file under its name
// that no listed inspection holds is never overwritten: the received one then gets a new id. A failure
// removes the photos it added.
QFuture<ReceivedInspection> addReceivedInspection(AppState *state, InspectionFileContents received,
                                                  ReceivedInspectionChoice choice);
