// The Word export of a full inspection of the built form: every topic answered, 60 findings,
// 100 photos of 4000 x 3000 pixels in the store. Measures the bundle (loading and reducing
// the photos) and the report itself, and gives the size of the file.

#include "bench_main.h"
#include "export/docx_exporter.h"
#include "export/export_bundle.h"
#include "full_report_fixture.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

void bundleBuild(benchmark::State &state)
{
    FullReportFixture &f = fullReportFixture();
    for (auto _ : state) {
        QFuture<ExportBundle> future = ExportBundle::build(f.repository, f.inspection, ExportScope::full);
        future.waitForFinished();
        benchmark::DoNotOptimize(future.result().photos().size());
    }
    state.counters["photos"] = double(FullReportFixture::photoCount);
    state.counters["topics"] = double(f.topics);
}
BENCHMARK(bundleBuild)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void docxBuild(benchmark::State &state)
{
    FullReportFixture &f = fullReportFixture();
    QFuture<ExportBundle> future = ExportBundle::build(f.repository, f.inspection, ExportScope::full);
    future.waitForFinished();
    const ExportBundle bundle = future.result();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray docx = DocxExporter::build(bundle);
        size = docx.size();
        benchmark::DoNotOptimize(docx.data());
    }
    state.counters["fileKiB"] = double(size) / 1024.0;
}
BENCHMARK(docxBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
