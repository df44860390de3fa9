// The Word export of a full inspection of the built form: every topic answered, 60 findings,
// 100 photos in the store. Measures the bundle (loading and reducing the photos) over photos
// as the store holds them, and once more over camera pictures of 4000 x 3000 that the store
// never holds (the photos are reduced when added); then the report itself, with the size of
// the file. The bundle and the report are measured again for the same inspection with a
// caption under each photo and two signatures.

#include "bench_main.h"
#include "export/docx_exporter.h"
#include "export/export_bundle.h"
#include "full_report_fixture.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

void bundleBuild(benchmark::State &state, BenchPhotos photos, bool signedOff = false)
{
    FullReportFixture &f = fullReportFixture(photos);
    const Inspection &in = signedOff ? f.signedInspection : f.inspection;
    for (auto _ : state) {
        QFuture<ExportBundle> future = ExportBundle::build(f.repository, in, ExportScope::full);
        future.waitForFinished();
        benchmark::DoNotOptimize(future.result().photos().size());
    }
    state.counters["photos"] = double(FullReportFixture::photoCount);
    state.counters["topics"] = double(f.topics);
    state.counters["photo_width"] = double(f.photoSize.width());
    state.counters["photo_height"] = double(f.photoSize.height());
}
BENCHMARK_CAPTURE(bundleBuild, stored, BenchPhotos::stored)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(bundleBuild, stored_captions_and_signatures, BenchPhotos::stored, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(bundleBuild, camera_4000x3000, BenchPhotos::camera)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void docxBuild(benchmark::State &state, bool signedOff)
{
    FullReportFixture &f = fullReportFixture();
    QFuture<ExportBundle> future
        = ExportBundle::build(f.repository, signedOff ? f.signedInspection : f.inspection, ExportScope::full);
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
BENCHMARK_CAPTURE(docxBuild, today, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(docxBuild, captions_and_signatures, true)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
