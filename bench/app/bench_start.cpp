// Whole program starts: the Release program is started with its documents folder on a prepared
// store of N inspections and quits after its window's first frame (HULLMARK_QUIT_AFTER_FIRST_PAINT,
// offscreen platform). Measured: the time from starting the process to that first frame, its
// ratio to the start over an empty store, and the peak resident memory of the process.
//
// The stores are written once under the build folder (HULLMARK_BENCH_STORES overrides it) and
// reused by later runs: 10,000 inspections take about 1.2 GB. HULLMARK_BENCH_PROGRAM names
// another build of the program to start, for comparisons.

#include "bench_main.h"
#include "bench_store_files.h"
#include "core/dates.h"
#include "core/ids.h"
#include "core/inspection.h"
#include "core/json_writer.h"
#include "store/sample_fleet.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Changes of what a store holds make the stores of earlier runs stale.
const QByteArray storeGeneration = "1";

QString storesDir()
{
    const QString set = qEnvironmentVariable("HULLMARK_BENCH_STORES");
    return set.isEmpty() ? QStringLiteral(HULLMARK_STORES_DIR) : set;
}

QByteArray smallJpeg()
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(90, 120, 150));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// The topics of a template, in form order.
QList<const TopicDef *> topicsOf(const Template &tmpl)
{
    QList<const TopicDef *> topics;
    for (const SectionDef &section : tmpl.sections) {
        for (const TopicDef &topic : section.topics)
            topics.append(&topic);
    }
    return topics;
}

// One inspection as a user leaves it: its header filled in, a few answers (two with a photo),
// two findings (one with a photo); one in four completed. Started and last changed n hours
// before the newest, so every template copy has its own change time, as copies made on
// different days have.
Inspection usedInspection(const Template &tmpl, const Vessel &vessel, int n, const QByteArray &photo,
                          const QString &photosDir)
{
    const DateTime started = DateTime::now().addMicros(-qint64(n) * 3'600'000'000LL);
    const auto newPhoto = [&] {
        const QString id = newId();
        writeBenchFile(photosDir + QStringLiteral("/photo__%1.jpg").arg(id), photo);
        return id;
    };
    Inspection inspection;
    inspection.id = newId();
    inspection.templateId = tmpl.id;
    inspection.tmpl = tmpl.copy();
    inspection.tmpl.updatedAt = started;
    inspection.createdAt = started;
    for (const TopicDef &field : tmpl.initialFields) {
        QString value = field.label + QStringLiteral(" ") + QString::number(n);
        if (field.label == QLatin1String("Vessel"))
            value = vessel.name;
        else if (field.label == QLatin1String("Date"))
            value = storeDateRange(started, started.addMicros(2 * 86'400'000'000LL));
        inspection.initialData.insert(field.id, value);
    }
    const QList<const TopicDef *> topics = topicsOf(tmpl);
    for (int a = 0; a < 6; ++a) {
        const TopicDef &topic = *topics[(n * 7 + a * 31) % topics.size()];
        Answer &answer = inspection.answerFor(topic.id);
        answer.value
            = topic.options.isEmpty() ? QStringLiteral("Checked on board, in order") : topic.options[0];
        answer.remarks = a % 2 == 0 ? QStringLiteral("Seen with the chief officer.") : QString();
        if (a < 2)
            answer.photoIds.append(newPhoto());
        answer.answeredAt = started;
    }
    for (int f = 0; f < 2; ++f) {
        const TopicDef &topic = *topics[(n * 11 + f * 97) % topics.size()];
        Finding finding;
        finding.id = newId();
        finding.topicId = topic.id;
        finding.topicCode = topic.code;
        finding.title = topic.code + QLatin1Char(' ') + topic.label;
        finding.findingDate = started;
        finding.vessel = vessel.name;
        finding.notes = QStringLiteral("Corrosion found at the frame; to be repaired at the next port.");
        if (f == 0)
            finding.photoIds.append(newPhoto());
        inspection.findings.append(finding);
    }
    inspection.completed = n % 4 == 3;
    inspection.updatedAt = started.addMicros(3'600'000'000LL / 2);
    return inspection;
}

// HOME of the store of n inspections, written when missing: the built form, a second large
// template (every tenth inspection is of it), the sample fleet, and n inspections.
QString storeHome(int n)
{
    const QString home = storesDir() + QStringLiteral("/n%1").arg(n);
    const QString complete = home + QStringLiteral("/complete");
    if (benchStoreReady(complete, storeGeneration))
        return home;
    std::fprintf(stderr, "writing the store of %d inspections in %s\n", n, qPrintable(home));
    QDir(home).removeRecursively();
    const QString root = home + QStringLiteral("/Documents/hullmark");
    const QString photos = root + QStringLiteral("/photos");
    QDir().mkpath(photos);

    Template form = benchShippedForm();
    Template second = form.copy(newId(), QStringLiteral("Tanker form"));
    second.settings.jobsEnabled = true;
    second.sections.removeLast();
    const QList<Vessel> fleet = buildSampleFleet();
    writeBenchStoreBase(root, {&form, &second}, fleet);

    const QByteArray photo = smallJpeg();
    for (int i = 0; i < n; ++i) {
        const Template &tmpl = i % 10 == 9 ? second : form;
        const Inspection inspection = usedInspection(tmpl, fleet[i % fleet.size()], i, photo, photos);
        writeBenchFile(root + QStringLiteral("/inspection__%1.json").arg(inspection.id),
                       writeJsonCompact(inspection.toJson()));
    }
    writeBenchFile(complete, storeGeneration);
    return home;
}

struct StartFigures
{
    double seconds = 0;
    double peakMb = 0;
};

// Starts the program on the store under home and waits for it to quit after its first frame.
StartFigures startOnce(const QString &home)
{
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "HOME" || name == "QT_QPA_PLATFORM" || name.rfind("XDG_", 0) == 0
            || name.rfind("ASAN", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home.toStdString());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("HULLMARK_QUIT_AFTER_FIRST_PAINT=1");
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        qFatal("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = qEnvironmentVariable("HULLMARK_BENCH_PROGRAM").toStdString();
    if (program.empty())
        program = HULLMARK_PROGRAM;
    char *argv[] = {program.data(), nullptr};

    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        qFatal("cannot start %s", program.c_str());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string output;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(out[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, size_t(got));
    ::close(out[0]);
    int status = 0;
    rusage usage = {};
    ::wait4(pid, &status, 0, &usage);

    const std::size_t at = output.find("first-paint-ns ");
    if (at == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("the program did not paint its window (status %d)", status);
    const long long paintedNs = std::stoll(output.substr(at + std::strlen("first-paint-ns ")));
    const long long startedNs
        = std::chrono::duration_cast<std::chrono::nanoseconds>(started.time_since_epoch()).count();
    return {double(paintedNs - startedNs) / 1e9, double(usage.ru_maxrss) / 1024.0};
}

// The start over an empty store, the median of five, measured once per run.
double emptyStartSeconds()
{
    static const double seconds = [] {
        const QString home = storeHome(0);
        std::vector<double> times;
        for (int i = 0; i < 5; ++i)
            times.push_back(startOnce(home).seconds);
        std::sort(times.begin(), times.end());
        return times[2];
    }();
    return seconds;
}

// The summary cache the program keeps in the store: derived data, rebuilt when missing.
void dropSummaryCache(const QString &home)
{
    QFile::remove(home + QStringLiteral("/Documents/hullmark/cache__inspection_summaries.json"));
}

// Later starts: the files in the page cache and the summary cache written by the start before.
// With withoutCache, every start first deletes the summary cache, as after an update from a
// version without one.
void measureStarts(benchmark::State &bench, bool withoutCache)
{
    const int n = int(bench.range(0));
    const QString home = storeHome(n);
    const double empty = emptyStartSeconds();
    startOnce(home); // the files into the page cache
    double total = 0;
    double peak = 0;
    for (auto _ : bench) {
        if (withoutCache)
            dropSummaryCache(home);
        const StartFigures figures = startOnce(home);
        bench.SetIterationTime(figures.seconds);
        total += figures.seconds;
        peak = std::max(peak, figures.peakMb);
    }
    bench.counters["N"] = n;
    bench.counters["ratio"] = total / double(bench.iterations()) / empty;
    bench.counters["peakMB"] = peak;
}

void BM_start(benchmark::State &bench)
{
    measureStarts(bench, false);
}
BENCHMARK(BM_start)->Arg(0)->Arg(200)->Arg(2000)->Arg(10000)->Iterations(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);

void BM_startWithoutCache(benchmark::State &bench)
{
    measureStarts(bench, true);
}
BENCHMARK(BM_startWithoutCache)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
