#pragma once

// The inspection that the report benchmarks export: the built form with every topic
// answered, 60 findings, and 100 photos in a store in memory. The photos are either as the
// store holds them (camera pictures of 4000 x 3000 pixels reduced when added, to 1440 x 1080)
// or, as a second case, the camera pictures themselves, which the store never holds. The same
// inspection signed off (two roles signed) with a caption on each of its 100 photos is kept
// beside it, to compare the two reports.

#include "core/inspection.h"
#include "store/repository.h"
#include "support/memory_storage.h"

#include <QSize>

enum class BenchPhotos { stored, camera };

struct FullReportFixture
{
    static constexpr int photoCount = 100;
    static constexpr int cameraWidth = 4000;
    static constexpr int cameraHeight = 3000;
    static constexpr int findingCount = 60;

    // Its operations complete on a worker thread, as those of the file store do.
    testsupport::MemoryStorage storage {testsupport::MemoryStorage::Completion::onWorker};
    Repository repository {storage};
    Inspection inspection;
    Inspection signedInspection; // captioned and signed
    int topics = 0;
    QSize photoSize; // of every stored photo

    explicit FullReportFixture(BenchPhotos photos);
};

// The one fixture of each kind of photos, built on first use.
FullReportFixture &fullReportFixture(BenchPhotos photos = BenchPhotos::stored);
