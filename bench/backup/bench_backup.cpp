// Backing up a generated data folder, against a plain copy of the same folder in the same run;
// verifying the archive; and restoring it into an empty folder.
//
// The folder's size comes from the environment: HULLMARK_BENCH_INSPECTIONS inspections of the
// shipped form (default 20) and HULLMARK_BENCH_PHOTOS photos (default 100) of
// HULLMARK_BENCH_PHOTO_KIB KiB each (default 400, about a 1920 x 1080 JPEG). The photos' bytes are
// random behind a JPEG header: as incompressible as real ones, and quick to make.
//
// The backup and the copy are measured alike: both read the same files, from the disk (argument
// "cold": the files' cached pages are dropped before each run) or from memory ("warm"); both write
// into the same folder and both end with their bytes on the disk (the backup syncs its archive;
// the copy syncs every file it made, as a careful copier does). Each reports the process's
// processor time per GB of the folder beside the time it took, since the machine may be shared.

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

#include <ctime>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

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

// Processor seconds of every thread of the process so far.
double processorSeconds()
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

std::vector<std::filesystem::path> filesUnder(const QString &folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto &entry :
         std::filesystem::recursive_directory_iterator(QFile::encodeName(folder).toStdString())) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    return files;
}

// Brings the file to the disk and, with drop, lets the kernel forget its cached pages, so that
// the next read comes from the disk.
void settle(const std::filesystem::path &file, bool drop)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    if (drop)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Whether the run reads from the disk (argument 1) or from memory (0).
bool cold(const benchmark::State &state)
{
    return state.range(0) != 0;
}

// Before a run: the files on the disk, and in memory or not as the run asks.
void prepare(const QString &folder, bool drop)
{
    for (const std::filesystem::path &file : filesUnder(folder))
        settle(file, drop);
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
        for (const std::filesystem::path &file : filesUnder(root)) {
            bytes += qint64(std::filesystem::file_size(file));
            ++files;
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

    // processor: the seconds of processor time the timed parts took, every thread counted.
    void count(benchmark::State &state, double processor) const
    {
        const double gigabytes = double(bytes) / 1e9;
        state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
        state.counters["folder_MiB"] = double(bytes) / (1024 * 1024);
        state.counters["files"] = double(files);
        state.counters["peak_rss_MiB"] = peakMemoryMiB();
        state.counters["cpu_s_per_GB"] = processor / double(state.iterations()) / gigabytes;
        // Wall-clock seconds per GB of the folder.
        state.counters["s_per_GB"]
            = benchmark::Counter(gigabytes * double(state.iterations()),
                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
    double processor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare(data.root, cold(state));
        state.ResumeTiming();
        const double start = processorSeconds();
        try {
            writeBackup(data.root, destination);
        } catch (const StoreError &error) {
            state.SkipWithError(error.message().toUtf8().constData());
            return;
        }
        processor += processorSeconds() - start;
        state.PauseTiming();
        QFile::remove(destination);
        state.ResumeTiming();
    }
    data.count(state, processor);
}
BENCHMARK(backupFolder)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same folder copied file by file, as a file manager would (the kernel copies the bytes),
// then every copy synced.
void copyFolder(benchmark::State &state)
{
    Fixture &data = fixture();
    if (!data.usable(state))
        return;
    const std::filesystem::path from = QFile::encodeName(data.root).toStdString();
    const std::filesystem::path to
        = QFile::encodeName(data.dir.filePath(QStringLiteral("copy"))).toStdString();
    double processor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare(data.root, cold(state));
        state.ResumeTiming();
        const double start = processorSeconds();
        std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
        for (const std::filesystem::path &file : filesUnder(QFile::decodeName(to.c_str())))
            settle(file, false);
        processor += processorSeconds() - start;
        state.PauseTiming();
        std::filesystem::remove_all(to);
        state.ResumeTiming();
    }
    data.count(state, processor);
}
BENCHMARK(copyFolder)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void verifyArchive(benchmark::State &state)
{
    Fixture &data = fixture();
    if (!data.usable(state))
        return;
    const std::filesystem::path archive = QFile::encodeName(data.archive).toStdString();
    double processor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        settle(archive, cold(state));
        state.ResumeTiming();
        const double start = processorSeconds();
        try {
            benchmark::DoNotOptimize(verifyBackup(data.archive).photos);
        } catch (const StoreError &error) {
            state.SkipWithError(error.message().toUtf8().constData());
            return;
        }
        processor += processorSeconds() - start;
    }
    data.count(state, processor);
    state.counters["archive_MiB"] = double(QFile(data.archive).size()) / (1024 * 1024);
}
BENCHMARK(verifyArchive)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// A restore's own work: the archive checked whole, then unpacked into an empty folder and synced.
void restoreArchive(benchmark::State &state)
{
    Fixture &data = fixture();
    if (!data.usable(state))
        return;
    const std::filesystem::path archive = QFile::encodeName(data.archive).toStdString();
    const QString target = data.dir.filePath(QStringLiteral("restored"));
    double processor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        settle(archive, cold(state));
        std::filesystem::create_directory(QFile::encodeName(target).toStdString());
        state.ResumeTiming();
        const double start = processorSeconds();
        try {
            benchmark::DoNotOptimize(extractBackup(data.archive, target).photos);
        } catch (const StoreError &error) {
            state.SkipWithError(error.message().toUtf8().constData());
            return;
        }
        processor += processorSeconds() - start;
        state.PauseTiming();
        std::filesystem::remove_all(QFile::encodeName(target).toStdString());
        state.ResumeTiming();
    }
    data.count(state, processor);
}
BENCHMARK(restoreArchive)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
