/*
 * Keeps the admin PIN record and the switch that hides the admin button in memory, in step with
 * the settings store. Changes await the store first and touch the members afterwards, so a failed
 * write leaves them as they were. Hashing and matching run on the global thread pool, and the
 * coroutines check again after waiting where the PIN may have changed meanwhile.
 */
#include "state/admin_settings.h"

#include "state/admin_pin.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "store/pool_task.h"
#include "store/settings_store.h"

#include <QThreadPool>

namespace {

// Argon2id takes tens of milliseconds: never on the user-interface thread.
QFuture<QString> hashPinOffThread(const QString &pin)
{
    return runInPool(*QThreadPool::globalInstance(), [pin] { return adminpin::hash(pin); });
}

QFuture<bool> matchPinOffThread(const QString &record, const QString &entered)
{
    return runInPool(*QThreadPool::globalInstance(),
                     [record, entered] { return adminpin::matches(record, entered); });
}

} // namespace

AdminSettings::AdminSettings(SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{ }

// Each setting has its own try block, so one unreadable file does not keep the other from being
// read.
QFuture<QList<UnreadableFile>> AdminSettings::load()
{
    QList<UnreadableFile> unreadable;
    m_pinUnreadable = false; // a reload reads the PIN anew
    try {
        std::optional<QString> pin = co_await m_settings.adminPin();
        m_pinRecord = std::move(pin);
    } catch (const std::exception &) {
        // No PIN can be checked against a record that cannot be read: the area stays shut.
        m_pinUnreadable = true;
        unreadable.append({SettingsStore::adminPinKey, errorText(std::current_exception())});
    }
    try {
        m_hideButton = co_await m_settings.adminHidden();
    } catch (const std::exception &) {
        unreadable.append({SettingsStore::adminHiddenKey, errorText(std::current_exception())});
    }
    Q_EMIT adminChanged();
    co_return unreadable;
}

bool AdminSettings::locked() const
{
    // An empty record counts as no PIN.
    return m_pinUnreadable || (m_pinRecord && !m_pinRecord->isEmpty());
}

QFuture<bool> AdminSettings::checkPin(QString entered)
{
    if (!m_pinRecord)
        co_return false;
    // A copy, because setPin() may replace the member while the pool thread is hashing.
    const QString record = *m_pinRecord;
    const bool matches = co_await matchPinOffThread(record, entered);
    if (matches && adminpin::kindOf(record) == adminpin::RecordKind::plain)
        (void)replacePlainPin(record, entered);
    co_return matches;
}

// Compares the member with the old plain record twice: before writing, so that a PIN changed
// during the hashing is not overwritten, and after it, so that one changed during the write stays
// in memory.
QFuture<void> AdminSettings::replacePlainPin(QString plain, QString pin)
{
    try {
        const QString record = co_await hashPinOffThread(pin);
        if (m_pinRecord != plain)
            co_return; // the PIN was changed meanwhile
        co_await m_settings.setAdminPin(record);
        if (m_pinRecord == plain)
            m_pinRecord = record;
    } catch (...) {
        // The plain record stays valid and is replaced at the next successful entry.
    }
}

QFuture<void> AdminSettings::setPin(std::optional<QString> pin)
{
    if (!pin || pin->isEmpty()) {
        co_await m_settings.setAdminPin(std::nullopt);
        m_pinRecord.reset();
    } else {
        const QString entered = *pin;
        const QString record = co_await hashPinOffThread(entered);
        co_await m_settings.setAdminPin(record);
        m_pinRecord = record;
    }
    // The write has replaced the record that could not be read, so that record no longer keeps the
    // area locked.
    m_pinUnreadable = false;
    Q_EMIT adminChanged();
}

QFuture<void> AdminSettings::setHideButton(bool hide)
{
    co_await m_settings.setAdminHidden(hide);
    m_hideButton = hide;
    Q_EMIT adminChanged();
}
