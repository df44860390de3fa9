// Start-up load of a well-used store, against only reading and parsing its files; and the
// work a save does on the user-interface thread.

#include "bench_main.h"
#include "bench_store_files.h"
#include "core/ids.h"
#include "core/json_reader.h"
#include "core/json_writer.h"
#include "state/app_state.h"
#include "store/io_storage.h"
#include "store/repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int inspectionCount = 200;

template<typename T> void await(QFuture<T> future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        loop.exec();
    }
    future.waitForFinished();
}

// An inspection of the form with every topic answered, remarks on every third topic and
// three findings.
Inspection usedInspection(const Template &form)
{
    Inspection inspection;
    inspection.id = newId();
    inspection.templateId = form.id;
    inspection.tmpl = form.copy();
    for (const TopicDef &field : form.initialFields)
        inspection.initialData.insert(field.id, field.label + QStringLiteral(" value"));
    int n = 0;
    for (const SectionDef &section : form.sections) {
        for (const TopicDef &topic : section.topics) {
            Answer &answer = inspection.answerFor(topic.id);
            answer.value = topic.options.isEmpty() ? QStringLiteral("Checked on board, in order")
                                                   : topic.options[n % 2];
            if (n % 3 == 0)
                answer.remarks
                    = QStringLiteral("Seen during the rounds with the chief officer; no further action.");
            answer.answeredAt = DateTime::now();
            ++n;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const TopicDef &topic = form.sections[i].topics[0];
        Finding finding;
        finding.id = newId();
        finding.topicId = topic.id;
        finding.topicCode = topic.code;
        finding.title = topic.code + QLatin1Char(' ') + topic.label;
        finding.findingDate = DateTime::now();
        finding.notes = QStringLiteral("Corrosion found at the frame; to be repaired at the next port.");
        inspection.findings.append(finding);
    }
    return inspection;
}

// A store in a temporary folder holding the form, the fleet and the inspections, already
// at the current seed version (so load only reads).
struct UsedStore
{
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("hullmark"));

    UsedStore()
    {
        IoStorage storage(root);
        Repository repository(storage);
        AppState state(repository);
        state.setAssetFiles(QStringLiteral(HULLMARK_SOURCE_DIR "/assets/f171_form.txt"),
                            QStringLiteral(HULLMARK_SOURCE_DIR "/assets/findings_categories.txt"));
        await(state.load());
        const Template &form = *state.templates().first();
        for (int i = 0; i < inspectionCount; ++i) {
            Inspection inspection = usedInspection(form);
            await(repository.saveInspection(inspection));
        }
    }
};

UsedStore &usedStore()
{
    static UsedStore store;
    return store;
}

void BM_load(benchmark::State &bench)
{
    const QString root = usedStore().root;
    for (auto _ : bench) {
        IoStorage storage(root);
        Repository repository(storage);
        AppState state(repository);
        await(state.load());
        if (state.inspections().size() != inspectionCount)
            bench.SkipWithError("inspections missing");
    }
}
BENCHMARK(BM_load)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: read every file of the store and parse it as JSON, nothing more.
void BM_readAndParseOnly(benchmark::State &bench)
{
    const QString root = usedStore().root;
    for (auto _ : bench) {
        const QStringList names = QDir(root).entryList(QDir::Files);
        for (const QString &name : names) {
            if (!name.endsWith(QLatin1String(".json")))
                continue;
            QFile file(root + QLatin1Char('/') + name);
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(parseJson(file.readAll()));
        }
    }
}
BENCHMARK(BM_readAndParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Of the load: building the inspection records from their decoded JSON, alone.
void BM_inspectionsFromJsonOnly(benchmark::State &bench)
{
    const QString root = usedStore().root;
    QList<QByteArray> files;
    for (const QString &name : QDir(root).entryList(QDir::Files)) {
        if (!name.startsWith(QLatin1String("inspection__")))
            continue;
        QFile file(root + QLatin1Char('/') + name);
        file.open(QIODevice::ReadOnly);
        files.append(file.readAll());
    }
    for (auto _ : bench) {
        for (const QByteArray &bytes : files)
            benchmark::DoNotOptimize(Inspection::fromJson(parseJsonObject(bytes)));
    }
}
BENCHMARK(BM_inspectionsFromJsonOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// A store that takes writes and forgets them, so that only the caller's share is measured.
class NullStorage : public Storage
{
public:
    QFuture<void> init() override { return QtFuture::makeReadyFuture(); }
    QFuture<std::optional<QString>> readString(const QString &) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<void> writeString(const QString &, const QString &) override
    {
        return QtFuture::makeReadyFuture();
    }
    QFuture<std::optional<QByteArray>> readBytes(const QString &) override
    {
        return QtFuture::makeReadyFuture(std::optional<QByteArray>());
    }
    QFuture<void> writeBytes(const QString &, const QByteArray &bytes) override
    {
        benchmark::DoNotOptimize(bytes.constData());
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> remove(const QString &) override { return QtFuture::makeReadyFuture(); }
    QFuture<QStringList> listKeys(const QString &) override
    {
        return QtFuture::makeReadyFuture(QStringList());
    }
    QString describeLocation() const override { return {}; }
};

// What saveInspection does before it hands the bytes to the I/O thread: stamp, build the
// JSON and serialise it.
void BM_saveOnUiThread(benchmark::State &bench)
{
    NullStorage storage;
    Repository repository(storage);
    Inspection inspection = usedInspection(benchShippedForm());
    for (auto _ : bench)
        repository.saveInspection(inspection);
    bench.counters["bytes"] = double(writeJsonCompact(inspection.toJson()).size());
}
BENCHMARK(BM_saveOnUiThread)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
