#pragma once

// Shared pieces of the state tests: a store in memory that counts its writes and can hold
// them open or make them fail, a way to await a future in the event loop, and small records.

#include "core/inspection.h"
#include "core/template.h"
#include "state/app_state.h"
#include "state/image_picker.h"
#include "state/inspection_entry.h"
#include "state/question_asker.h"
#include "store/repository.h"
#include "support/memory_storage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QPromise>
#include <QTimer>

#include <deque>
#include <functional>
#include <stdexcept>

namespace statefixture {

// Runs the event loop until the future is finished (continuations of state code need it),
// then gives its result or rethrows its exception.
template<typename T> T await(QFuture<T> future, int timeoutMs = 60000)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        loop.exec();
        if (!future.isFinished())
            throw std::runtime_error("timed out waiting for a future");
    }
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// A rule with the given demands, applying to every answer or only to `when`.
inline ValidationRule rule(std::optional<QString> when, bool remarks, bool finding, bool photo)
{
    ValidationRule r;
    r.whenValueEquals = std::move(when);
    r.requireRemarks = remarks;
    r.requireFinding = finding;
    r.requirePhoto = photo;
    return r;
}

// Makes a running timer come due now: its own timer event, as the event loop would deliver it
// at expiry. False when the timer was not running.
bool fireTimer(QTimer &timer);

// Lets work that no caller awaits run to its end, such as the rewrite of a PIN record that
// follows its hash on the thread pool: waits for the pool, then runs what its results posted
// to the event loop, a few rounds over since each step may start the next.
void settle();

// The file store in memory, its operations complete at once, that also logs every write and
// can hold writes open: held writes begin (and count) at once and end, in order, when
// released.
class MemoryStorage : public testsupport::MemoryStorage
{
public:
    struct Write
    {
        QString key;
        QByteArray bytes;
        qint64 atMs; // on the storage's clock, when the write was requested
    };

    MemoryStorage();

    QFuture<void> writeBytes(const QString &key, const QByteArray &bytes) override;

    // Every write requested, in order.
    const QList<Write> &writes() const { return m_writes; }
    int writeCount(const QString &key) const;
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    // Held writes stay in flight until released.
    void holdWrites(bool hold) { m_hold = hold; }
    int heldWrites() const { return int(m_held.size()); }
    // Ends the oldest held write.
    void releaseOne();
    void releaseAll();

private:
    struct Held
    {
        QString key;
        QByteArray bytes;
        QPromise<void> promise;
    };

    QList<Write> m_writes;
    std::deque<Held> m_held;
    QElapsedTimer m_clock;
    bool m_hold = false;
};

// Answers every pick with the given files, or cancels when there are none.
class FakePicker : public ImagePicker
{
public:
    QStringList files;
    int calls = 0;
    Pick lastPick = Pick::one;

    QFuture<QStringList> pickImages(Pick pick) override
    {
        ++calls;
        lastPick = pick;
        return QtFuture::makeReadyFuture(files);
    }
};

// Answers the state's yes-or-no questions with the given answers in order; none left means no.
class FakeQuestionAsker : public QuestionAsker
{
public:
    QList<bool> answers;
    QStringList asked;

    QFuture<bool> askYesNo(const QString &question, const QString &) override
    {
        asked.append(question);
        return QtFuture::makeReadyFuture(!answers.isEmpty() && answers.takeFirst());
    }
};

// A state loaded over a store in memory, without the built-in assets (the small sample form
// keeps it quick).
struct LoadedApp
{
    MemoryStorage &storage;
    Repository repository;
    AppState state;

    explicit LoadedApp(MemoryStorage &s);
};

// Loads the state without the built-in assets, giving it a fake picker (which it owns); the
// picker.
FakePicker *loadWithFakePicker(AppState &state);

// The full records of the listed inspections; nullptr for one not read in full.
inline QList<std::shared_ptr<Inspection>> records(const QList<std::shared_ptr<InspectionEntry>> &entries)
{
    QList<std::shared_ptr<Inspection>> out;
    for (const std::shared_ptr<InspectionEntry> &entry : entries)
        out.append(entry->record());
    return out;
}

// A topic with the given fields (new id).
TopicDef topic(const QString &code, const QString &label, FieldType type = FieldType::choice,
               QList<ValidationRule> rules = {});
// A template of one section holding the given topics.
Template templateWith(const QString &name, QList<TopicDef> topics);
// A template of sections of 100 topics each, topicCount topics in all.
Template largeTemplate(const QString &name, int topicCount);

} // namespace statefixture
