/*
 * Exports the chosen inspections, several at a time, from a single event loop. exportReports first
 * settles the ids, then the output folder, then a file name suffix for each report. After that it
 * starts a limited number of exports, and each one that finishes prints its line and makes room
 * for the next until none is left. The counters and the output are touched on the calling thread
 * alone, so they need no lock.
 */
#include "cli/export_command.h"

#include "cli/command_error.h"
#include "cli/command_line.h"
#include "cli/data_folder.h"
#include "export/export_bundle.h"
#include "state/error_text.h"
#include "state/export_run.h"
#include "state/findings_sheet.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QThread>

#include <memory>

namespace {

struct Report
{
    std::shared_ptr<const Inspection> inspection;
    QString nameSuffix; // " (2)" for the second report of one name, else empty
};

ExportScope scopeOf(const QString &scope)
{
    if (scope == QLatin1String("sections"))
        return ExportScope::sectionsOnly;
    if (scope == QLatin1String("findings"))
        return ExportScope::findingsOnly;
    return ExportScope::full;
}

// "name (2).pdf" for "name.pdf" and " (2)".
QString withSuffix(const QString &fileName, const QString &suffix)
{
    if (suffix.isEmpty())
        return fileName;
    // The last dot counts: "a.b.pdf" with " (2)" becomes "a.b (2).pdf".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName + suffix : fileName.left(dot) + suffix + fileName.mid(dot);
}

// The output folder, made when missing; CommandError when it cannot be written.
void prepareOutputFolder(const QString &path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (info.exists() && !info.isDir())
        throw CommandError(QStringLiteral("the output folder %1 is no folder").arg(shown));
    if (!info.exists() && !QDir().mkpath(path))
        throw CommandError(QStringLiteral("cannot create the output folder %1").arg(shown));
    // A new QFileInfo, because info may still hold what it cached before mkpath made the folder.
    if (!QFileInfo(path).isWritable())
        throw CommandError(QStringLiteral("cannot write to the output folder %1").arg(shown));
}

// With ids, the result follows the order they were given in, and the first unknown one throws.
// With --all or --completed it follows the stored order and may be empty.
QList<std::shared_ptr<const Inspection>>
chosenInspections(QList<Inspection> stored, const Invocation &invocation, const QString &dataFolder)
{
    QList<std::shared_ptr<const Inspection>> chosen;
    if (invocation.selection != Invocation::Selection::ids) {
        for (Inspection &inspection : stored) {
            if (invocation.selection == Invocation::Selection::all || inspection.completed)
                chosen.append(std::make_shared<const Inspection>(std::move(inspection)));
        }
        return chosen;
    }
    QHash<QString, qsizetype> byId;
    for (qsizetype i = 0; i < stored.size(); ++i)
        byId.insert(stored[i].id, i);
    for (const QString &id : invocation.ids) {
        const auto found = byId.constFind(id);
        if (found == byId.constEnd())
            throw CommandError(QStringLiteral("no inspection with the id %1 in %2")
                                   .arg(id, QDir::toNativeSeparators(dataFolder)));
        chosen.append(std::make_shared<const Inspection>(stored[found.value()]));
    }
    return chosen;
}

// Starts one export and returns a future of the path written. The run holds a plain pointer to the
// repository, which must therefore outlive it; exportReports stays in its loop until no export is
// running.
QFuture<QString> exportOne(Repository &repository, const Report &report, const Invocation &invocation,
                           const QString &outDir)
{
    if (invocation.format == QLatin1String("xlsx")) {
        const QString path
            = QDir(outDir).filePath(withSuffix(findingsSheetName(*report.inspection), report.nameSuffix));
        return saveFindingsSheet(*report.inspection, path).then(QtFuture::Launch::Sync, [path] {
            return path;
        });
    }
    ExportRun run;
    run.repository = &repository;
    run.inspection = report.inspection;
    run.scope = scopeOf(invocation.scope);
    run.format = invocation.format == QLatin1String("docx") ? ExportFormat::docx : ExportFormat::pdf;
    run.saved = QtFuture::makeReadyFuture();
    // Supplies the path at once, without asking the user: the name the run proposes, with the
    // suffix put in, inside the output folder.
    run.pick = [outDir, suffix = report.nameSuffix](const QString &name, const QString &, const QString &) {
        return QtFuture::makeReadyFuture(
            std::optional<QString>(QDir(outDir).filePath(withSuffix(name, suffix))));
    };
    return runExport(std::move(run)).then(QtFuture::Launch::Sync, [](const SaveResult &result) {
        return result.path.value_or(QString());
    });
}

} // namespace

int exportReports(DataFolder &folder, const Invocation &invocation, QTextStream &err)
{
    const QString outDir = QDir::cleanPath(QDir(invocation.outDir).absolutePath());
    const QList<std::shared_ptr<const Inspection>> chosen
        = chosenInspections(folder.repository().loadInspections().result(), invocation, folder.path());
    // Comes after the choice, so an unknown id leaves no new folder behind.
    prepareOutputFolder(outDir);

    // The name each report gets, as its writer names it, to tell reports of one name apart.
    QList<Report> reports;
    QHash<QString, int> seen;
    const ExportScope scope = scopeOf(invocation.scope);
    for (const std::shared_ptr<const Inspection> &inspection : chosen) {
        const QString name = invocation.format == QLatin1String("xlsx")
            ? findingsSheetName(*inspection)
            : ExportBundle(*inspection, scope).fileBaseName();
        // Three reports of one name count 1, 2 and 3 and get no suffix, " (2)" and " (3)".
        const int count = ++seen[name];
        reports.append({inspection, count > 1 ? QStringLiteral(" (%1)").arg(count) : QString()});
    }

    // A report's photos are prepared, and a PDF laid out, on the thread pool; several reports
    // at once keep every core busy while one of them waits for the disk.
    const int parallel = std::max(2, QThread::idealThreadCount());
    QEventLoop loop;
    qsizetype next = 0;
    int running = 0;
    int written = 0;
    int failed = 0;
    // Declared before start because each of the two calls the other. Both capture locals by
    // reference, which holds as the loop ends before this function returns.
    std::function<void()> startMore;
    const auto start = [&](const Report &report) {
        auto *watcher = new QFutureWatcher<QString>(&loop);
        // Connected before setFuture, so that a future that finishes early is not missed.
        QObject::connect(watcher, &QFutureWatcherBase::finished, &loop, [&, watcher, report] {
            try {
                // result() rethrows what the export threw, so a failure lands in the catch below
                // and the other reports go on.
                const QString path = watcher->future().result();
                ++written;
                // Counts finished reports, failed ones included: when the second of five to finish
                // fails, the next success reads [3/5]. The path goes in last, so a "%1" in it is
                // not replaced.
                err << QStringLiteral("[%1/%2] %3")
                           .arg(written + failed)
                           .arg(reports.size())
                           .arg(QDir::toNativeSeparators(path))
                    << Qt::endl;
            } catch (...) {
                ++failed;
                err << QStringLiteral("hullmark: could not export the inspection %1: %2")
                           .arg(report.inspection->id, errorText(std::current_exception()))
                    << Qt::endl;
            }
            watcher->deleteLater();
            --running;
            startMore();
        });
        ++running;
        watcher->setFuture(exportOne(folder.repository(), report, invocation, outDir));
    };
    startMore = [&] {
        while (running < parallel && next < reports.size())
            start(reports.at(next++));
        if (running == 0)
            loop.quit();
    };
    startMore();
    // With nothing started, the quit() above came before exec() and has no effect on it, so the
    // loop would wait without end.
    if (running > 0)
        loop.exec();
    if (reports.isEmpty())
        err << "hullmark: no inspection to export" << Qt::endl;
    return failed > 0 ? 1 : 0;
}
