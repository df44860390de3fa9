/*
 * Gives the state tests control over time and storage: a timer can be fired without waiting,
 * background work can be run to its end, and a write can be kept in flight until the test releases
 * it. The loaders point the assets at a missing file before load(), and the builders make
 * templates with new ids.
 */
#include "state_fixture.h"

#include "core/ids.h"
#include "state/app_state.h"

#include <QEventLoop>
#include <QThreadPool>
#include <QTimerEvent>

#include <algorithm>

namespace statefixture {

bool fireTimer(QTimer &timer)
{
    if (!timer.isActive())
        return false;
    QTimerEvent event(timer.timerId());
    QCoreApplication::sendEvent(&timer, &event);
    return true;
}

void settle()
{
    // One round delivers results from the pool, which may start more pool work for the next round.
    // A chain of more than five such steps may not be finished here.
    for (int round = 0; round < 5; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

MemoryStorage::MemoryStorage()
{
    m_clock.start();
}

QFuture<void> MemoryStorage::writeBytes(const QString &key, const QByteArray &bytes)
{
    m_writes.append({key, bytes, m_clock.elapsed()});
    // While writes are set to fail, the hold is passed over and the base class handles the call.
    if (!m_hold || failingWrites())
        return testsupport::MemoryStorage::writeBytes(key, bytes);
    m_held.push_back({key, bytes, QPromise<void>()});
    m_held.back().promise.start();
    return m_held.back().promise.future();
}

int MemoryStorage::writeCount(const QString &key) const
{
    return int(
        std::count_if(m_writes.cbegin(), m_writes.cend(), [&](const Write &w) { return w.key == key; }));
}

void MemoryStorage::releaseOne()
{
    if (m_held.empty())
        return;
    // Taken off the queue before it finishes, since a continuation may request another write. The
    // bytes are stored first, so that whoever waits on the future finds them.
    Held held = std::move(m_held.front());
    m_held.pop_front();
    putAsWritten(held.key, held.bytes);
    held.promise.finish();
}

void MemoryStorage::releaseAll()
{
    while (!m_held.empty())
        releaseOne();
}

LoadedApp::LoadedApp(MemoryStorage &s)
    : storage(s)
    , repository(s)
    , state(repository)
{
    const QString missingFile = QStringLiteral("/nonexistent/hullmark-asset.txt");
    state.setAssetFiles(missingFile, missingFile);
    await(state.load());
}

FakePicker *loadWithFakePicker(AppState &state)
{
    const QString missingFile = QStringLiteral("/nonexistent/hullmark-asset.txt");
    state.setAssetFiles(missingFile, missingFile);
    auto picker = std::make_unique<FakePicker>();
    // The state takes over the picker below; this pointer stays valid only as long as the state
    // keeps it.
    FakePicker *fake = picker.get();
    state.setImagePicker(std::move(picker));
    await(state.load());
    return fake;
}

TopicDef topic(const QString &code, const QString &label, FieldType type, QList<ValidationRule> rules)
{
    TopicDef t;
    t.id = newId();
    t.code = code;
    t.label = label;
    t.type = type;
    if (type == FieldType::choice)
        t.options = {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("N/A")};
    t.rules = std::move(rules);
    return t;
}

Template templateWith(const QString &name, QList<TopicDef> topics)
{
    Template tmpl;
    tmpl.id = newId();
    tmpl.name = name;
    SectionDef section;
    section.id = newId();
    section.number = 1;
    section.title = QStringLiteral("General");
    section.topics = std::move(topics);
    tmpl.sections.append(section);
    return tmpl;
}

// With topicCount 250 the sections hold 100, 100 and 50 topics; n = 100 opens section 2 and gives
// code "2.1" and "Question 101?". A count of 0 gives no sections.
Template largeTemplate(const QString &name, int topicCount)
{
    Template tmpl;
    tmpl.id = newId();
    tmpl.name = name;
    for (int n = 0; n < topicCount; ++n) {
        if (n % 100 == 0) {
            SectionDef section;
            section.id = newId();
            section.number = int(tmpl.sections.size()) + 1;
            section.title = QStringLiteral("Section %1").arg(section.number);
            tmpl.sections.append(section);
        }
        SectionDef &section = tmpl.sections.last();
        section.topics.append(
            topic(QStringLiteral("%1.%2").arg(section.number).arg(section.topics.size() + 1),
                  QStringLiteral("Question %1?").arg(n + 1)));
    }
    return tmpl;
}

} // namespace statefixture
