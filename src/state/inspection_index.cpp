#include "state/inspection_index.h"

#include "core/inspection.h"
#include "core/inspection_summary.h"
#include "core/json_reader.h"
#include "core/json_writer.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "state/inspection_entry.h"
#include "store/pool_task.h"
#include "store/repository.h"

#include <QHash>
#include <QThreadPool>

#include <algorithm>
#include <optional>

namespace {

const QString inspectionPrefix = QStringLiteral("inspection/");
// Files read and parsed together; the next batch is read while one is parsed.
constexpr qsizetype batchSize = 16;

// What the cache knows of one file: its stamp, and its summary or none when unreadable.
struct Known
{
    QByteArray stamp;
    std::optional<InspectionSummary> summary;
};

// One inspection file on its way to an entry.
struct Slot
{
    Storage::KeyStamp file;
    std::optional<InspectionSummary> summary;
    bool known = false; // taken from the cache
    QString problem; // why the file, there but without a summary, could not be read
};

// Said of a file the cache knows as unreadable, whose reason it does not keep.
const QString notAnInspection = QStringLiteral("It is not a readable inspection.");

// A cache that cannot be read, or is of another generation, knows nothing.
QHash<QString, Known> readCache(const std::optional<QByteArray> &bytes)
{
    QHash<QString, Known> known;
    if (!bytes)
        return known;
    try {
        const boost::json::object object = parseJsonObject(*bytes);
        const JsonReader cache(object);
        if (cache.integer("generation", 0) != InspectionIndex::cacheGeneration)
            return known;
        cache.forEachObject("files", [&known](const JsonReader &file) {
            Known entry;
            entry.stamp = file.requiredText("stamp").toUtf8();
            file.withObject("summary", [&entry](const JsonReader &summary) {
                entry.summary = InspectionSummary::fromJson(summary);
            });
            known.insert(file.requiredText("key"), std::move(entry));
        });
    } catch (const std::exception &) {
        known.clear();
    }
    return known;
}

QByteArray writeCache(const QList<Slot> &slots)
{
    boost::json::array files;
    files.reserve(size_t(slots.size()));
    for (const Slot &slot : slots) {
        if (slot.file.stamp.isEmpty())
            continue; // the store cannot tell when it changes
        boost::json::object file;
        file["key"] = jsonText(slot.file.key);
        file["stamp"] = jsonText(QString::fromUtf8(slot.file.stamp));
        file["summary"]
            = slot.summary ? boost::json::value(slot.summary->toJson()) : boost::json::value(nullptr);
        files.emplace_back(std::move(file));
    }
    boost::json::object cache;
    cache["generation"] = InspectionIndex::cacheGeneration;
    cache["files"] = std::move(files);
    return writeJsonCompact(cache);
}

// The summary of a stored inspection file, or why it is not a readable inspection.
struct Summarised
{
    std::optional<InspectionSummary> summary;
    QString problem;
};

Summarised summarise(const QByteArray &bytes)
{
    try {
        return {InspectionSummary::of(Inspection::fromJson(parseJsonObject(bytes))), {}};
    } catch (const std::exception &) {
        return {std::nullopt, errorText(std::current_exception())};
    }
}

QFuture<Summarised> summariseInPool(QByteArray bytes)
{
    return runInPool(*QThreadPool::globalInstance(), [bytes] { return summarise(bytes); });
}

using Reads = QList<QFuture<std::optional<QByteArray>>>;

Reads readBatch(Storage &storage, const QList<Slot> &slots, const QList<qsizetype> &stale, qsizetype from)
{
    Reads reads;
    for (qsizetype i = from; i < std::min(from + batchSize, stale.size()); ++i)
        reads.append(storage.readBytes(slots[stale[i]].file.key));
    return reads;
}

QFuture<QList<QFuture<std::optional<QByteArray>>>> allRead(Reads reads)
{
    return QtFuture::whenAll(reads.begin(), reads.end());
}

// The bytes of a read, none when the file is gone, or the read's error.
struct ReadOutcome
{
    std::optional<QByteArray> bytes;
    QString error;
};

ReadOutcome outcomeOf(QFuture<std::optional<QByteArray>> read)
{
    try {
        return {read.result(), {}};
    } catch (const std::exception &) {
        return {std::nullopt, errorText(std::current_exception())};
    }
}

QFuture<QList<QFuture<Summarised>>> allSummarised(const QList<ReadOutcome> &reads)
{
    QList<QFuture<Summarised>> summaries;
    for (const ReadOutcome &read : reads)
        summaries.append(read.bytes ? summariseInPool(*read.bytes) : QtFuture::makeReadyFuture(Summarised()));
    return QtFuture::whenAll(summaries.begin(), summaries.end());
}

} // namespace

QFuture<InspectionIndex::Loaded> InspectionIndex::load(Repository &repository)
{
    Storage &storage = repository.storage();
    const QList<Storage::KeyStamp> files = co_await storage.listKeyStamps(inspectionPrefix);
    std::optional<QByteArray> cacheBytes;
    try {
        cacheBytes = co_await storage.readBytes(cacheKey);
    } catch (const std::exception &) {
        // a cache that cannot be read knows nothing
    }
    const QHash<QString, Known> known = readCache(cacheBytes);

    QList<Slot> slots;
    QList<qsizetype> stale;
    slots.reserve(files.size());
    for (const Storage::KeyStamp &file : files) {
        Slot slot {file, std::nullopt, false, {}};
        const auto cached = known.constFind(file.key);
        if (!file.stamp.isEmpty() && cached != known.cend() && cached->stamp == file.stamp) {
            slot.summary = cached->summary;
            slot.known = true;
            if (!slot.summary)
                slot.problem = notAnInspection;
        } else {
            stale.append(slots.size());
        }
        slots.append(std::move(slot));
    }

    // A file that cannot be read (no permission, a folder under its name) is left out and
    // reported, and not cached: it is tried again at the next start.
    bool complete = true;
    Reads reads = readBatch(storage, slots, stale, 0);
    for (qsizetype from = 0; from < stale.size(); from += batchSize) {
        QList<ReadOutcome> done;
        for (QFuture<std::optional<QByteArray>> read : co_await allRead(reads))
            done.append(outcomeOf(read));
        reads = readBatch(storage, slots, stale, from + batchSize);
        const QList<QFuture<Summarised>> summaries = co_await allSummarised(done);
        for (qsizetype i = 0; i < summaries.size(); ++i) {
            Slot &slot = slots[stale[from + i]];
            if (!done[i].bytes) {
                // gone since it was listed, or unreadable: not cached
                slot.file.stamp.clear();
                slot.problem = done[i].error;
                complete = false;
                continue;
            }
            Summarised summarised = summaries[i].result();
            slot.summary = std::move(summarised.summary);
            slot.problem = std::move(summarised.problem);
        }
    }

    // Rewritten when a file was read, or the cache names a file that is gone; a failed write
    // costs only the next start its speed.
    const bool changed = !stale.isEmpty() || known.size() != slots.size() || !complete;
    if (changed)
        storage.writeBytes(cacheKey, writeCache(slots)).onFailed([] {});

    Loaded loaded;
    loaded.entries.reserve(slots.size());
    for (Slot &slot : slots) {
        if (slot.summary)
            loaded.entries.append(std::make_shared<InspectionEntry>(slot.file.key, std::move(*slot.summary)));
        else if (!slot.problem.isEmpty())
            loaded.unreadable.append({slot.file.key, std::move(slot.problem)});
    }
    InspectionEntry::sortNewestFirst(loaded.entries);
    co_return loaded;
}
