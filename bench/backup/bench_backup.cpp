// Backing up a generated data folder, against a plain copy of the same folder in the same run,
// and verifying the archive.
//
// The folder's size comes from the environment: HULLMARK_BENCH_INSPECTIONS inspections of the
// shipped form (default 20) and HULLMARK_BENCH_PHOTOS photos (default 100) of
// HULLMARK_BENCH_PHOTO_KIB KiB each (default 400, about a 1920 x 1080 JPEG). The photos' bytes are
// random behind a JPEG header: as incompressible as real ones, and quick to make.

#include "backup/backup_reader.h"
#include "backup/backup_writer.h"
#include "bench_main.h"
#include "core/ids.h"
#include "store/f171_form.h"
#include "store/io_storage.h"
#include "store/repository.h"
#include "store/store_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>

#include <sys/resource.h>

namespace {

int setting(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

double peakMemoryMiB()
{
    struct rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024; // KiB on Linux
}

// The generated data folder and a backup of it, made once for every benchmark of the run.
struct Fixture
{
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("hullmark"));
    QString archive = dir.filePath(QStringLiteral("made once.zip"));
    qint64 bytes = 0; // in the folder
    qsizetype files = 0;
    QString problem;

    Fixture()
    {
        QFile formAsset(f171FormAsset);
        QFile categoryAsset(findingCategoriesAsset);
        if (!formAsset.open(QIODevice::ReadOnly) || !categoryAsset.open(QIODevice::ReadOnly)) {
            problem = QStringLiteral("the form assets are not in the resources");
            return;
        }
        const Template form = buildF171Template(QString::fromUtf8(formAsset.readAll()),
                                                QString::fromUtf8(categoryAsset.readAll()));
        IoStorage storage(root, dir.filePath(QStringLiteral("cache")));
        storage.init().waitForFinished();
        Repository repository(storage);
        Template tmpl = form;
        repository.saveTemplate(tmpl).waitForFinished();
        QRandomGenerator random(2026);
        const int photoCount = setting("HULLMARK_BENCH_PHOTOS", 100);
        const qsizetype photoSize = qsizetype(setting("HULLMARK_BENCH_PHOTO_KIB", 400)) * 1024;
        for (int n = 0; n < photoCount; ++n) {
            QByteArray photo(photoSize, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / 4);
            photo[0] = char(0xFF);
            photo[1] = char(0xD8);
            photo[2] = char(0xFF);
            repository.savePhoto(photo).waitForFinished();
        }
        const int inspectionCount = setting("HULLMARK_BENCH_INSPECTIONS", 20);
        for (int n = 0; n < inspectionCount; ++n) {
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
            repository.saveInspection(inspection).waitForFinished();
        }
        storage.waitForIdle();
        for (const auto &entry :
             std::filesystem::recursive_directory_iterator(QFile::encodeName(root).toStdString())) {
            if (entry.is_regular_file()) {
                bytes += qint64(entry.file_size());
                ++files;
            }
        }
        try {
            writeBackup(root, archive);
        } catch (const StoreError &error) {
            problem = error.message();
        }
    }

    bool usable(benchmark::State &state) const
    {
        if (problem.isEmpty())
            return true;
        state.SkipWithError(problem.toUtf8().constData());
        return false;
    }

    void count(benchmark::State &state) const
    {
        state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
        state.counters["folder_MiB"] = double(bytes) / (1024 * 1024);
        state.counters["files"] = double(files);
        state.counters["peak_rss_MiB"] = peakMemoryMiB();
    }
};

Fixture &fixture()
{
    static Fixture made;
    return made;
}

void backupFolder(benchmark::State &state)
{
    Fixture &data = fixture();
    if (!data.usable(state))
        return;
    const QString destination = data.dir.filePath(QStringLiteral("backup.zip"));
    for (auto _ : state) {
        try {
            writeBackup(data.root, destination);
        } catch (const StoreError &error) {
            state.SkipWithError(error.message().toUtf8().constData());
            return;
        }
        state.PauseTiming();
        QFile::remove(destination);
        state.ResumeTiming();
    }
    data.count(state);
}
BENCHMARK(backupFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same folder copied file by file, as a file manager would.
void copyFolder(benchmark::State &state)
{
    Fixture &data = fixture();
    if (!data.usable(state))
        return;
    const std::filesystem::path from = QFile::encodeName(data.root).toStdString();
    const std::filesystem::path to
        = QFile::encodeName(data.dir.filePath(QStringLiteral("copy"))).toStdString();
    for (auto _ : state) {
        std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
        state.PauseTiming();
        std::filesystem::remove_all(to);
        state.ResumeTiming();
    }
    data.count(state);
}
BENCHMARK(copyFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

void verifyArchive(benchmark::State &state)
{
    Fixture &data = fixture();
    if (!data.usable(state))
        return;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(verifyBackup(data.archive).photos);
        } catch (const StoreError &error) {
            state.SkipWithError(error.message().toUtf8().constData());
            return;
        }
    }
    data.count(state);
    state.counters["archive_MiB"] = double(QFile(data.archive).size()) / (1024 * 1024);
}
BENCHMARK(verifyArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
