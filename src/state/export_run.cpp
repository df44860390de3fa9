/*
 * Carries one export through as a coroutine: wait for the save, build the bundle, render it, write
 * the file. Each step awaits the one before, and an exception from any of them skips the rest and
 * reaches the returned future.
 */
#include "state/export_run.h"

#include "export/docx_exporter.h"
#include "export/pdf_exporter.h"
#include "state/future_coroutine.h"
#include "store/pool_task.h"

#include <QFutureWatcher>
#include <QThreadPool>

namespace {

QFuture<QByteArray> renderReport(const ExportBundle &bundle, ExportFormat format)
{
    if (format == ExportFormat::pdf)
        return PdfExporter::build(bundle);
    // The Word file is built on the pool too: the window never waits for a report.
    return runInPool(*QThreadPool::globalInstance(), [bundle] { return DocxExporter::build(bundle); });
}

} // namespace

QFuture<SaveResult> runExport(ExportRun run)
{
    const auto tell = [&run](const ExportProgress &progress) {
        if (run.progress)
            run.progress(progress);
    };
    tell({ExportPhase::preparingPhotos});
    // The bundle is built only after this wait; a failed save throws here, before any photo is
    // prepared.
    co_await run.saved;
    const QFuture<ExportBundle> building = ExportBundle::build(*run.repository, *run.inspection, run.scope);
    QFutureWatcher<ExportBundle> photos;
    const QMetaObject::Connection counting
        = QObject::connect(&photos, &QFutureWatcherBase::progressValueChanged, &photos, [&](int done) {
              // The maximum stays 0 until the number of photos is known, and such counts are not
              // passed on.
              if (photos.progressMaximum() > 0)
                  tell({ExportPhase::preparingPhotos, done, photos.progressMaximum()});
          });
    // Set after the connection, so that no early count is missed.
    photos.setFuture(building);
    const ExportBundle bundle = co_await building;
    QObject::disconnect(counting); // a count that comes late never follows the next phase
    tell({ExportPhase::building});
    const QFuture<QByteArray> rendering = renderReport(bundle, run.format);
    const QByteArray bytes = co_await rendering;
    const QString name = bundle.fileBaseName()
        + (run.format == ExportFormat::pdf ? QStringLiteral(".pdf") : QStringLiteral(".docx"));
    const QFuture<SaveResult> saving = saveFileImpl(bytes, name, run.pick);
    co_return co_await saving;
}
