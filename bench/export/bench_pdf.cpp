// The PDF export of a full inspection of the built form: every topic answered, 60 findings,
// 100 photos in the store as it holds them (reduced when added). The bundle (loading and
// reducing the photos) is built once outside the measurement; measured are the report's
// layout and painting, with the size of the file and the number of pages; once for the report
// as it is, once for the same report with a caption under each photo and two signatures.

#include "bench_main.h"
#include "export/export_bundle.h"
#include "export/pdf_exporter.h"
#include "full_report_fixture.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// The bundle of the full report, built once (each kind).
const ExportBundle &fullBundle(bool signedOff)
{
    const auto build = [](const Inspection &in) {
        FullReportFixture &f = fullReportFixture();
        QFuture<ExportBundle> future = ExportBundle::build(f.repository, in, ExportScope::full);
        future.waitForFinished();
        return future.result();
    };
    if (signedOff) {
        static const ExportBundle bundle = build(fullReportFixture().signedInspection);
        return bundle;
    }
    static const ExportBundle bundle = build(fullReportFixture().inspection);
    return bundle;
}

void pdfBuild(benchmark::State &state, bool signedOff)
{
    const ExportBundle &bundle = fullBundle(signedOff);
    PdfExporter::write(bundle); // the fonts are registered by the first export of a run
    QByteArray pdf;
    for (auto _ : state) {
        pdf = PdfExporter::write(bundle);
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["fileKiB"] = double(pdf.size()) / 1024.0;
    state.counters["pages"] = double(pdf.count("/Type /Page") - pdf.count("/Type /Pages"));
    state.counters["topics"] = double(fullReportFixture().topics);
    state.counters["photos"] = double(bundle.photos().size());
}
BENCHMARK_CAPTURE(pdfBuild, today, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(pdfBuild, captions_and_signatures, true)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarks<QGuiApplication>(argc, argv);
}
