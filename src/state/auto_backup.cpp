/*
 * Decides whether a backup is due, has BackupRestore write it, and thins out the old ones. Runs
 * form a chain: runIfDue hands the previous future to runAfter, which waits for it before reading
 * the settings, so a run sees the time its predecessor stored. Scanning the data folder and
 * deleting old backups happen on the global thread pool. Errors thrown while a backup is checked,
 * written or tidied up end in the failed signal and a result of false.
 */
#include "state/auto_backup.h"

#include "backup/backup_layout.h"
#include "backup/backup_writer.h"
#include "state/backup_restore.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "store/pool_task.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

const QString folderKey = QStringLiteral("autoBackup/folder");
const QString keepKey = QStringLiteral("autoBackup/keep");
const QString lastKey = QStringLiteral("autoBackup/last");
// Counts the first try too.
constexpr int attempts = 3;

// Whether a file of the data folder was written after the time.
QFuture<bool> changedSince(const QString &dataFolder, const QDateTime &time)
{
    // The lambda copies its arguments because it may run after the caller's references are gone.
    return runInPool(*QThreadPool::globalInstance(), [dataFolder, time] {
        const QStringList files = backupFilesOf(dataFolder);
        return std::any_of(files.cbegin(), files.cend(), [&](const QString &path) {
            return QFileInfo(dataFolder + QLatin1Char('/') + path).lastModified() > time;
        });
    });
}

QFuture<QStringList> removeOldestInPool(const QString &folder, int keep)
{
    return runInPool(*QThreadPool::globalInstance(),
                     [folder, keep] { return AutoBackup::removeOldest(folder, keep); });
}

} // namespace

AutoBackup::AutoBackup(AppState &state, QSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_backups(new BackupRestore(state, this))
{ }

AutoBackup::~AutoBackup() = default;

QString AutoBackup::folder() const
{
    return m_settings.value(folderKey).toString();
}

int AutoBackup::keep() const
{
    // Text that is no number reads as 0 and so becomes 1.
    return std::max(1, m_settings.value(keepKey, defaultKeep).toInt());
}

QDateTime AutoBackup::lastBackup() const
{
    return m_settings.value(lastKey).toDateTime();
}

void AutoBackup::setUp(const QString &folder, int keep)
{
    // The time of the last backup stays, so a folder chosen later the same day gets no start
    // backup until the next day.
    if (folder.isEmpty())
        m_settings.remove(folderKey);
    else
        m_settings.setValue(folderKey, folder);
    m_settings.setValue(keepKey, std::max(1, keep));
}

QFuture<bool> AutoBackup::runIfDue(Moment moment, QDateTime now)
{
    // One at a time: at quit, the day's first may still run.
    m_run = runAfter(m_run, moment, now);
    return m_run;
}

void AutoBackup::cancel()
{
    // Nothing resets the flag; it stops a run between attempts, while the call below reaches the
    // backup being written.
    m_cancelled = true;
    m_backups->cancel();
}

QFuture<bool> AutoBackup::runAfter(QFuture<bool> before, Moment moment, QDateTime now)
{
    if (!before.isFinished()) { // a future never started counts as finished
        try {
            co_await before;
        } catch (...) {
            // told by that run
        }
    }
    const QString target = folder();
    const QString dataFolder = m_backups->dataFolder();
    if (target.isEmpty() || dataFolder.isEmpty())
        co_return false;
    const QDateTime last = lastBackup();
    try {
        if (last.isValid()) {
            // Calendar days in local time count, not hours: after a backup at 23:50, a start at
            // 00:10 is due again. Without a valid last time, both moments are due.
            if (moment == Moment::start && last.toLocalTime().date() >= now.toLocalTime().date())
                co_return false;
            if (moment == Moment::quit) {
                const bool changed = co_await changedSince(dataFolder, last);
                if (!changed)
                    co_return false;
            }
        }
        if (!QFileInfo(target).isDir())
            throw StoreError(
                QStringLiteral("The folder %1 is not there.").arg(QDir::toNativeSeparators(target)));
        // A file saved while it was read fails a backup: work goes on meanwhile, so it is
        // tried again a few times.
        std::optional<BackupResult> result;
        // The third failure is rethrown to the outer handler. Each attempt uses the same file
        // name, since now does not change.
        for (int attempt = 1; !result; ++attempt) {
            if (m_cancelled)
                co_return false;
            try {
                const QFuture<BackupResult> writing
                    = m_backups->backUp(QDir(target).filePath(backupFileName(now)));
                result = co_await writing;
            } catch (...) {
                if (attempt == attempts)
                    throw;
            }
        }
        if (result->cancelled)
            co_return false;
        // Stores the time the run was asked for, not its end, so a file saved while the backup was
        // written counts as changed at quit. Storing it before the deletion keeps a failed
        // deletion from making the backup due again.
        m_settings.setValue(lastKey, now.toUTC());
        const QFuture<QStringList> removing = removeOldestInPool(target, keep());
        co_await removing;
    } catch (...) {
        Q_EMIT failed(
            QStringLiteral("The automatic backup failed: %1").arg(errorText(std::current_exception())));
        co_return false;
    }
    co_return true;
}

QStringList AutoBackup::removeOldest(const QString &folder, int keep)
{
    // The anchors leave out names with anything added, such as " (1)" before the extension; those
    // are neither counted nor deleted.
    static const QRegularExpression named(
        QStringLiteral("^Hullmark backup \\d{4}-\\d{2}-\\d{2} \\d{4}\\.zip$"));
    const QDir dir(folder);
    if (!dir.exists())
        throw StoreError(QStringLiteral("The folder %1 is not there.").arg(QDir::toNativeSeparators(folder)));
    QStringList backups;
    for (const QString &name : dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        if (named.match(name).hasMatch())
            backups.append(name);
    }
    // The names sort as their times do.
    backups.sort();
    QStringList removed;
    // With 9 backups and keep 7, indexes 0 and 1 go, and 2 + 7 < 9 ends the loop. Adding instead
    // of subtracting needs no special case for fewer files than keep.
    for (qsizetype i = 0; i + std::max(1, keep) < backups.size(); ++i) {
        if (!QFile::remove(dir.filePath(backups[i])))
            throw StoreError(QStringLiteral("Could not delete the old backup %1.")
                                 .arg(QDir::toNativeSeparators(dir.filePath(backups[i]))));
        removed.append(backups[i]);
    }
    return removed;
}
