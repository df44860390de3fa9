// The user-interface thread's share of two things a superintendent does with the 452-topic
// form: opening an inspection (building its shell with the sections overview, laid
// out and painted once), and exporting it with 100 photos, where the figure is the longest
// time the event loop went without turning while the export ran.

#include "bench_main.h"
#include "export/full_report_fixture.h"
#include "state/app_state.h"
#include "ui/hullmark_app.h"
#include "ui/navigator.h"
#include "ui/platform.h"
#include "ui/screens/export/export_screen.h"
#include "ui/screens/inspection/inspection_shell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// Answers the save dialog with a file in a folder of its own; no other picker is used.
class BenchPlatform : public Platform
{
public:
    QString savePath;

    QFuture<std::optional<QString>> openFile(QWidget *, const QString &, const QString &) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<std::optional<QString>> saveFileLocation(QWidget *, const QString &, const QString &,
                                                     const QString &) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>(savePath));
    }
    QFuture<std::optional<QDate>> pickDate(QWidget *, QDate, QDate, QDate) override
    {
        return QtFuture::makeReadyFuture(std::optional<QDate>());
    }
    QFuture<std::optional<QTime>> pickTime(QWidget *, QTime) override
    {
        return QtFuture::makeReadyFuture(std::optional<QTime>());
    }
    void openWithDefaultProgram(const QString &) override { }
};

// Runs the event loop until the future is finished: the state's steps resume in it.
template<typename T> void settle(QFuture<T> future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

struct Window
{
    FullReportFixture &fixture = fullReportFixture();
    AppState state {fixture.repository};
    BenchPlatform platform;
    HullmarkApp app {fixture.repository, state, platform};

    Window()
    {
        app.resize(1280, 800);
        app.show();
        QCoreApplication::processEvents();
    }
};

void openShell(benchmark::State &bench)
{
    Window window;
    for (auto _ : bench) {
        auto inspection = std::make_shared<Inspection>(window.fixture.inspection);
        QElapsedTimer timer;
        timer.start();
        window.app.navigator().push(new InspectionShell(window.app, inspection));
        window.app.repaint();
        QCoreApplication::processEvents();
        bench.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        window.app.navigator().back();
        QCoreApplication::processEvents();
        settle(window.state.flushInspections());
    }
    bench.counters["topics"] = double(window.fixture.topics);
}
BENCHMARK(openShell)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void exportStall(benchmark::State &bench, ExportFormat format)
{
    QTemporaryDir folder;
    Window window;
    window.platform.savePath = folder.filePath(format == ExportFormat::pdf ? QStringLiteral("report.pdf")
                                                                           : QStringLiteral("report.docx"));
    auto *shell = new InspectionShell(window.app, std::make_shared<Inspection>(window.fixture.inspection));
    window.app.navigator().push(shell);
    shell->selectIndex(int(shell->tabs().size()) - 1);
    auto *page = qobject_cast<ExportScreen *>(shell->tabPage(InspectionShell::Tab::exporting));
    double longest = 0;
    for (auto _ : bench) {
        QElapsedTimer whole;
        whole.start();
        QFuture<void> done = page->exportAs(format);
        QElapsedTimer tick;
        tick.start();
        // A timer that fires as often as the loop turns: the gaps between its ticks are the
        // stalls a user would feel.
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longest = std::max(longest, double(tick.nsecsElapsed()) / 1e6);
            tick.restart();
        });
        probe.start();
        settle(done);
        probe.stop();
        bench.SetIterationTime(double(whole.nsecsElapsed()) / 1e9);
    }
    bench.counters["longestStallMs"] = longest;
}
BENCHMARK_CAPTURE(exportStall, pdf, ExportFormat::pdf)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(exportStall, docx, ExportFormat::docx)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarks<QApplication>(argc, argv);
}
