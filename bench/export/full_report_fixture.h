#pragma once

// The inspection that the report benchmarks export: the built form with every topic
// answered, 60 findings, and 100 photos of 4000 x 3000 pixels in a store in memory.

#include "core/inspection.h"
#include "store/repository.h"
#include "support/memory_storage.h"

struct FullReportFixture
{
    static constexpr int photoCount = 100;
    static constexpr int findingCount = 60;

    // Its operations complete on a worker thread, as those of the file store do.
    testsupport::MemoryStorage storage {testsupport::MemoryStorage::Completion::onWorker};
    Repository repository {storage};
    Inspection inspection;
    int topics = 0;

    FullReportFixture();
};

// The one fixture of the program, built on first use.
FullReportFixture &fullReportFixture();
