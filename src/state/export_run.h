#pragma once

#include "export/export_bundle.h"
#include "export/save_file.h"

#include <QFuture>

#include <functional>
#include <memory>

class Repository;

// The report formats.
enum class ExportFormat { docx, pdf };

// The steps of an export as its page tells them: the photos are prepared (after the
// inspection's save), then the report is built and saved.
enum class ExportPhase { preparingPhotos, building };

struct ExportProgress
{
    ExportPhase phase = ExportPhase::preparingPhotos;
    // While preparing: the photos done of those to do; 0 of 0 until their number is known.
    int photosDone = 0;
    int photosTotal = 0;

    friend bool operator==(const ExportProgress &, const ExportProgress &) = default;
};

// One export, from the save of the inspection to the written file.
struct ExportRun
{
    Repository *repository = nullptr; // outlives the run
    std::shared_ptr<const Inspection> inspection; // read once its save has ended
    ExportScope scope = ExportScope::full;
    ExportFormat format = ExportFormat::pdf;
    QFuture<void> saved; // the inspection's save, asked for when the export started
    SaveLocationPicker pick;
    // Told of each phase and each prepared photo, on the thread that started the run.
    std::function<void(const ExportProgress &)> progress;
};

// Runs an export: awaits the inspection's save, prepares the bundle, builds the report on the
// thread pool and hands it to saveFileImpl under the bundle's file name. It belongs to the
// application, not to the page that started it, so it ends whole when that page is gone.
// Yields what became of the file; the first failure (the save, a photo that does not load,
// the report, the write) arrives as the future's exception.
QFuture<SaveResult> runExport(ExportRun run);
