// Photo reduction of a camera-sized JPEG, and loading the inspections of a well-used store.
//
// HULLMARK_BENCH_PHOTO=<file.jpg> reduces that photo instead of a generated one
// (compare_convert.sh uses it to time the same photo with ImageMagick).

#include "bench_main.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "store/f171_form.h"
#include "store/io_storage.h"
#include "store/photo_service.h"
#include "store/repository.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A 4000 x 3000 picture with the texture of a photo: gradients, shapes and sensor noise.
QByteArray cameraPhoto()
{
    if (const QByteArray path = qgetenv("HULLMARK_BENCH_PHOTO"); !path.isEmpty()) {
        QFile file(QFile::decodeName(path));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor(90, 140, 200));
    sky.setColorAt(1, QColor(30, 60, 70));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(4000);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate()));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(random.bounded(4000), random.bounded(3000), 40 + random.bounded(400),
                            40 + random.bounded(300));
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(17)) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255),
                           qBound(0, qBlue(p) + n, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    writer.write(image);
    return bytes;
}

void reducePhoto(benchmark::State &state)
{
    const QByteArray photo = cameraPhoto();
    qint64 outputSize = 0;
    for (auto _ : state) {
        const QByteArray reduced = resizePhoto(photo).result();
        outputSize = reduced.size();
        benchmark::DoNotOptimize(reduced.constData());
    }
    state.counters["input_KiB"] = double(photo.size()) / 1024;
    state.counters["output_KiB"] = double(outputSize) / 1024;
}
BENCHMARK(reducePhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

// 200 inspections of the shipped form, each with every topic answered and a few findings, in
// the store; the bytes written, or -1 when the form assets are missing.
qint64 fillStore(Repository &repository, benchmark::State &state)
{
    QFile formAsset(f171FormAsset);
    QFile categoryAsset(findingCategoriesAsset);
    if (!formAsset.open(QIODevice::ReadOnly) || !categoryAsset.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the form assets are not in the resources");
        return -1;
    }
    const Template form = buildF171Template(QString::fromUtf8(formAsset.readAll()),
                                            QString::fromUtf8(categoryAsset.readAll()));
    qint64 bytes = 0;
    for (int n = 0; n < 200; ++n) {
        Inspection inspection;
        inspection.id = newId();
        inspection.templateId = form.id;
        inspection.tmpl = form;
        for (const SectionDef &section : form.sections) {
            for (const TopicDef &topic : section.topics) {
                Answer &answer = inspection.answerFor(topic.id);
                answer.value = topic.options.value(0, QStringLiteral("Answered in port"));
                answer.answeredAt = DateTime::now();
            }
        }
        for (int f = 0; f < 5; ++f) {
            Finding finding;
            finding.id = newId();
            finding.title = QStringLiteral("Finding %1").arg(f);
            finding.findingDate = DateTime::now();
            inspection.findings.append(finding);
        }
        repository.saveInspection(inspection).waitForFinished();
        bytes += writeJsonCompact(inspection.toJson()).size();
    }
    state.counters["topics"] = form.topicCount();
    return bytes;
}

// 200 inspections of the shipped form, each with every topic answered and a few findings.
void loadInspections(benchmark::State &state)
{
    QTemporaryDir dir;
    IoStorage storage(dir.path());
    storage.init().waitForFinished();
    Repository repository(storage);
    const qint64 bytes = fillStore(repository, state);
    if (bytes < 0)
        return;

    for (auto _ : state) {
        const QList<Inspection> loaded = repository.loadInspections().result();
        if (loaded.size() != 200)
            state.SkipWithError("not every inspection loaded");
        benchmark::DoNotOptimize(loaded.constData());
    }
    state.counters["store_MiB"] = double(bytes) / (1024 * 1024);
}
BENCHMARK(loadInspections)->Unit(benchmark::kMillisecond)->UseRealTime();

// What deleting a photo costs before the delete: every other record file of the same store
// read for the photo's identifier (one that none of them names, so all are read through).
void photosNamedElsewhere(benchmark::State &state)
{
    QTemporaryDir dir;
    IoStorage storage(dir.path());
    storage.init().waitForFinished();
    Repository repository(storage);
    if (fillStore(repository, state) < 0)
        return;
    const QStringList photos {newId()};
    for (auto _ : state) {
        const QStringList named = repository.photosNamedElsewhere(photos, QString()).result();
        if (!named.isEmpty())
            state.SkipWithError("an unknown photo was found");
    }
}
BENCHMARK(photosNamedElsewhere)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // image plugins and painting
    return runBenchmarks<QGuiApplication>(argc, argv);
}
