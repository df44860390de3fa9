#pragma once

#include "store/unreadable_file.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

class Repository;
class Storage;

// What `hullmark check` finds in a data folder, its files named by their keys.
struct FolderCheck
{
    struct MissingPhoto
    {
        QString photoKey;
        QString recordKey; // the first record naming it, in key order
    };

    int inspections = 0; // readable, under their own names
    int templates = 0;
    int photos = 0;
    QList<UnreadableFile> unreadable; // template and inspection files holding no record
    QStringList unnamedPhotos; // photo keys that no record, copies included, names
    QList<MissingPhoto> missingPhotos;
    QStringList copies; // files holding a record under another name than its own

    bool allWell() const
    {
        return unreadable.isEmpty() && unnamedPhotos.isEmpty() && missingPhotos.isEmpty() && copies.isEmpty();
    }

    // Reads every template and inspection file (decoded in parallel, as the window's start
    // decodes them) and lists the photos; nothing is written. Blocks; needs no event loop.
    static FolderCheck run(Repository &repository);

    // One line per problem, then a last line with the totals or the number of problems; files by
    // their names in the data folder.
    void print(QTextStream &out, const Storage &storage) const;
};
