// The command line as a user runs it, the program started as a process:
// - `hullmark export --all --format pdf` over 50 inspections of the built form, each with 20
//   photos (camera-sized JPEGs): the seconds per report, with every core at work;
// - `hullmark check` over 2,000 inspections of the built form.
// The stores are written once under the build folder (HULLMARK_BENCH_STORES overrides it) and
// reused; HULLMARK_BENCH_PROGRAM names another build of the program (use a Release build).

#include "bench_main.h"
#include "bench_store_files.h"
#include "core/dates.h"
#include "core/ids.h"
#include "core/inspection.h"
#include "core/json_writer.h"
#include "store/sample_fleet.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Changes of what a store holds make the stores of earlier runs stale.
const QByteArray storeGeneration = "1";

// A photo with detail, so that decoding and re-encoding cost what they cost for real ones: as a
// phone's camera takes it reduced (1600 x 1200), or a small one.
QByteArray jpeg(int seed, bool camera)
{
    QImage image(camera ? 1600 : 320, camera ? 1200 : 240, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed) + 1);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(70 + seed % 60, 100, 130));
    for (int i = 0; i < 400; ++i) {
        painter.setPen(QColor::fromRgb(random.generate()));
        painter.drawLine(random.bounded(image.width()), random.bounded(image.height()),
                         random.bounded(image.width()), random.bounded(image.height()));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

QString storesDir()
{
    const QString set = qEnvironmentVariable("HULLMARK_BENCH_STORES");
    return set.isEmpty() ? QStringLiteral(HULLMARK_STORES_DIR) : set;
}

QString program()
{
    const QString set = qEnvironmentVariable("HULLMARK_BENCH_PROGRAM");
    return set.isEmpty() ? QStringLiteral(HULLMARK_PROGRAM) : set;
}

// An inspection of the form with its header filled in, an answer on every eighth topic, the
// photos spread over answers and two findings; completed.
Inspection filledInspection(const Template &tmpl, const Vessel &vessel, int n, const QStringList &photoIds)
{
    const DateTime started = DateTime::now().addMicros(-qint64(n) * 3'600'000'000LL);
    Inspection inspection;
    inspection.id = newId();
    inspection.templateId = tmpl.id;
    inspection.tmpl = tmpl.copy();
    inspection.createdAt = started;
    for (const TopicDef &field : tmpl.initialFields) {
        QString value = field.label + QStringLiteral(" ") + QString::number(n);
        if (field.label == QLatin1String("Vessel"))
            value = vessel.name;
        else if (field.label == QLatin1String("Date"))
            value = storeDateRange(started, started.addMicros(86'400'000'000LL));
        inspection.initialData.insert(field.id, value);
    }
    QList<const TopicDef *> topics;
    for (const SectionDef &section : tmpl.sections) {
        for (const TopicDef &topic : section.topics)
            topics.append(&topic);
    }
    qsizetype nextPhoto = 0;
    for (qsizetype t = 0; t < topics.size(); t += 8) {
        Answer &answer = inspection.answerFor(topics[t]->id);
        answer.value
            = topics[t]->options.isEmpty() ? QStringLiteral("Checked on board") : topics[t]->options[0];
        answer.remarks = QStringLiteral("Seen with the chief officer.");
        answer.answeredAt = started;
        if (nextPhoto < photoIds.size() - 4)
            answer.photoIds.append(photoIds[nextPhoto++]);
    }
    for (int f = 0; f < 2; ++f) {
        Finding finding;
        finding.id = newId();
        finding.topicId = topics[f * 17]->id;
        finding.topicCode = topics[f * 17]->code;
        finding.title = topics[f * 17]->label;
        finding.findingDate = started;
        finding.vessel = vessel.name;
        finding.notes = QStringLiteral("Corrosion found at the frame; to be repaired at the next port.");
        while (nextPhoto < photoIds.size() && finding.photoIds.size() < 2)
            finding.photoIds.append(photoIds[nextPhoto++]);
        inspection.findings.append(finding);
    }
    while (nextPhoto < photoIds.size())
        inspection.findings.last().photoIds.append(photoIds[nextPhoto++]);
    inspection.completed = true;
    inspection.updatedAt = started;
    return inspection;
}

// The data folder of n inspections with the given photos each (camera-sized from 20 on, small
// below), written when missing.
QString store(int n, int photosEach)
{
    const QString root = storesDir() + QStringLiteral("/cli-n%1-p%2").arg(n).arg(photosEach);
    const QString complete = root + QStringLiteral(".complete");
    if (benchStoreReady(complete, storeGeneration))
        return root;
    std::fprintf(stderr, "writing the store of %d inspections in %s\n", n, qPrintable(root));
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/photos"));
    const Template form = benchShippedForm();
    const QList<Vessel> fleet = buildSampleFleet();
    writeBenchStoreBase(root, {&form}, fleet);
    QList<QByteArray> photos;
    for (int i = 0; i < std::min(photosEach, 20); ++i)
        photos.append(jpeg(i, photosEach >= 20));
    for (int i = 0; i < n; ++i) {
        QStringList ids;
        for (int p = 0; p < photosEach; ++p) {
            ids.append(newId());
            writeBenchFile(root + QStringLiteral("/photos/photo__%1.jpg").arg(ids.last()),
                           photos[p % photos.size()]);
        }
        const Inspection inspection = filledInspection(form, fleet[i % fleet.size()], i, ids);
        writeBenchFile(root + QStringLiteral("/inspection__%1.json").arg(inspection.id),
                       writeJsonCompact(inspection.toJson()));
    }
    writeBenchFile(complete, storeGeneration);
    return root;
}

// Runs the program with the arguments; the exit status it must give.
void runProgram(const QStringList &arguments, int expectedStatus)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program(), arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != expectedStatus)
        qFatal("hullmark %s failed", qPrintable(arguments.join(u' ')));
}

void BM_ExportAllPdf(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QString folder = store(n, 20);
    for (auto _ : state) {
        QTemporaryDir out;
        QElapsedTimer timer;
        timer.start();
        runProgram({QStringLiteral("--data-dir"), folder, QStringLiteral("export"), QStringLiteral("--all"),
                    QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("--out"), out.path()},
                   0);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["per_report_s"] = double(timer.nsecsElapsed()) / 1e9 / n;
    }
}
BENCHMARK(BM_ExportAllPdf)->Arg(50)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

void BM_Check(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QString folder = store(n, 3);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        runProgram({QStringLiteral("--data-dir"), folder, QStringLiteral("check")}, 0);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_Check)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarks<QGuiApplication>(argc, argv);
}
