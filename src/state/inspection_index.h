#pragma once

#include "store/unreadable_file.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <memory>

class InspectionEntry;
class Repository;

// Reads the summaries of every stored inspection at start-up. A summary cache in the store
// (derived data only: deleting it costs one slower start) holds, per inspection file, the
// stamp of the file it was made from and its summary, or that the file was unreadable; only
// files whose stamp differs are read and parsed, on the thread pool, a few at a time so that
// memory stays small. The cache is rewritten when anything differed.
class InspectionIndex
{
public:
    static inline const QString cacheKey = QStringLiteral("cache/inspection_summaries.json");
    // The generation of the cache's form; a cache of another one is rebuilt.
    static constexpr int cacheGeneration = 3;

    struct Loaded
    {
        // Every readable stored inspection file, not yet read in full, newest change first
        // (files in key order before that, like Repository::loadInspections), copies made
        // outside Hullmark among them (InspectionEntry::isCopy).
        QList<std::shared_ptr<InspectionEntry>> entries;
        // The files that are there but hold no readable inspection, in key order.
        QList<UnreadableFile> unreadable;
    };
    static QFuture<Loaded> load(Repository &repository);
};
