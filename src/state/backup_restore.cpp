#include "state/backup_restore.h"

#include "backup/backup_layout.h"
#include "state/app_state.h"
#include "state/future_coroutine.h"
#include "store/io_storage.h"
#include "store/pool_task.h"
#include "store/repository.h"
#include "store/storage.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QTemporaryDir>
#include <QThreadPool>

#include <exception>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Writes the backup on the pool; the future's progress is in files, and its cancellation or
// the flag stops the backup.
QFuture<BackupResult> startBackup(const QString &dataFolder, const QString &destination,
                                  std::shared_ptr<std::atomic<bool>> cancel)
{
    auto promise = std::make_shared<QPromise<BackupResult>>();
    QFuture<BackupResult> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, cancel, dataFolder, destination] {
        BackupOptions options;
        options.progress = [&promise](qsizetype done, qsizetype total) {
            // Two steps per file (its checksum, then its copy into the archive).
            promise->setProgressRange(0, int(total / 2));
            promise->setProgressValue(int(done / 2));
        };
        options.cancelled = [&promise, &cancel] { return cancel->load() || promise->isCanceled(); };
        try {
            promise->addResult(writeBackup(dataFolder, destination, options));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

bool exists(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("Could not read %1: %2").arg(native(path), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw StoreError(QStringLiteral("Could not read %1: %2").arg(native(path), file.errorString()));
    return bytes;
}

// The record's updatedAt; none when the bytes hold no readable record.
std::optional<DateTime> updatedAtOf(BackupFileKind kind, const QByteArray &bytes)
{
    try {
        if (kind == BackupFileKind::templateRecord)
            return Repository::templateFromBytes(bytes).updatedAt;
        return Repository::inspectionFromBytes(bytes).updatedAt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Writes what the renames in the folder changed to the disk; a failure only loses durability.
void syncFileSystemOf(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::syncfs(fd);
    ::close(fd);
}

// A new, empty folder beside the data folder: on the same file system, so files move out of it
// by renames, and outside the data folder, so the store never lists it.
std::unique_ptr<QTemporaryDir> folderBeside(const QString &dataFolder)
{
    const QString parent = QFileInfo(dataFolder).absolutePath();
    auto folder = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/.hullmark-restore-XXXXXX"));
    if (!folder->isValid())
        throw StoreError(QStringLiteral("Could not make a folder in %1 to unpack the backup: %2")
                             .arg(native(parent), folder->errorString()));
    return folder;
}

// The files of an unpacked backup as paths inside its folder: those at the top, in "conflicts"
// and in "photos".
QStringList filesOf(const QString &folder)
{
    QStringList paths;
    const auto filter = QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks;
    for (const QString &name : QDir(folder).entryList(filter, QDir::Name))
        paths.append(name);
    for (const QString &sub : {conflictsFolder, backupPhotosFolder}) {
        for (const QString &name : QDir(folder + QLatin1Char('/') + sub).entryList(filter, QDir::Name))
            paths.append(sub + QLatin1Char('/') + name);
    }
    return paths;
}

// The renames of "Add what is missing", so that a failure can take each back.
class MoveLog
{
public:
    ~MoveLog()
    {
        if (!m_kept)
            undo();
    }

    void keep() { m_kept = true; }

    // Moves the file to a path that nothing holds; false when one does.
    bool move(const QString &from, const QString &to)
    {
        const QString folder = QFileInfo(to).absolutePath();
        if (!QFileInfo(folder).isDir()) {
            if (!QDir().mkpath(folder))
                throw StoreError(QStringLiteral("Could not create the folder %1.").arg(native(folder)));
            m_madeFolders.append(folder);
        }
        if (!moveNoReplace(from, to))
            return false;
        m_moves.append({from, to});
        return true;
    }

    // Moves the file into the data folder's "conflicts" under the first name free there.
    void moveAside(const QString &from, const QString &dataFolder)
    {
        const QString name = QFileInfo(from).fileName();
        const QString folder = dataFolder + QLatin1Char('/') + conflictsFolder + QLatin1Char('/');
        for (int attempt = 1; !move(from, folder + conflictFileName(name, attempt)); ++attempt) { }
    }

private:
    void undo() noexcept
    {
        for (auto it = m_moves.crbegin(); it != m_moves.crend(); ++it) {
            try {
                (void)moveNoReplace(it->to, it->from);
            } catch (...) {
                // the rest go back all the same
            }
        }
        for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it)
            QDir().rmdir(*it); // only when empty again
    }

    struct Move
    {
        QString from;
        QString to;
    };
    QList<Move> m_moves;
    QStringList m_madeFolders;
    bool m_kept = false;
};

RestoreOutcome addMissing(const QString &archive, const QString &dataFolder)
{
    const std::unique_ptr<QTemporaryDir> unpacked = folderBeside(dataFolder);
    extractBackup(archive, unpacked->path());
    RestoreOutcome outcome;
    MoveLog log;
    for (const QString &path : filesOf(unpacked->path())) {
        const QString theirs = unpacked->path() + QLatin1Char('/') + path;
        const QString ours = dataFolder + QLatin1Char('/') + path;
        if (!exists(ours)) {
            if (!log.move(theirs, ours))
                throw StoreError(
                    QStringLiteral("%1 appeared while the backup was restored.").arg(native(ours)));
            ++outcome.added;
            continue;
        }
        const BackupFileKind kind = backupFileKind(path);
        if (kind == BackupFileKind::fleet || kind == BackupFileKind::other)
            continue; // settings stay as they are here
        const QByteArray theirBytes = readWhole(theirs);
        const QByteArray ourBytes = readWhole(ours);
        if (theirBytes == ourBytes)
            continue;
        if (isBackupRecord(kind)) {
            // Ours, when it no longer reads, counts as older.
            const std::optional<DateTime> ourTime = updatedAtOf(kind, ourBytes);
            const std::optional<DateTime> theirTime = updatedAtOf(kind, theirBytes);
            if (theirTime && (!ourTime || *theirTime > *ourTime)) {
                log.moveAside(ours, dataFolder);
                if (!log.move(theirs, ours))
                    throw StoreError(
                        QStringLiteral("%1 appeared while the backup was restored.").arg(native(ours)));
                ++outcome.replaced;
                ++outcome.keptAside;
                continue;
            }
        }
        // An older record, a photo or a kept file with other bytes under the same name.
        log.moveAside(theirs, dataFolder);
        ++outcome.keptAside;
    }
    syncFileSystemOf(dataFolder);
    log.keep();
    return outcome;
}

RestoreOutcome replaceAll(const QString &archive, const QString &dataFolder, const QDateTime &at)
{
    const std::unique_ptr<QTemporaryDir> unpacked = folderBeside(dataFolder);
    const BackupSummary summary = extractBackup(archive, unpacked->path());
    // The store expects its photos folder; and the folder keeps the access it had.
    const QString photos = unpacked->path() + QLatin1Char('/') + backupPhotosFolder;
    if (!QDir().mkpath(photos))
        throw StoreError(QStringLiteral("Could not create the folder %1.").arg(native(photos)));
    QFile::setPermissions(unpacked->path(), QFileInfo(dataFolder).permissions());

    const QString parent = QFileInfo(dataFolder).absolutePath();
    const QString base = BackupRestore::keptFolderName(at);
    QString kept;
    for (int attempt = 1; kept.isEmpty(); ++attempt) {
        const QString name = attempt == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(attempt);
        if (moveNoReplace(dataFolder, parent + QLatin1Char('/') + name))
            kept = name;
    }
    try {
        if (!moveNoReplace(unpacked->path(), dataFolder))
            throw StoreError(
                QStringLiteral("%1 appeared while the backup was restored.").arg(native(dataFolder)));
    } catch (const StoreError &error) {
        try {
            (void)moveNoReplace(parent + QLatin1Char('/') + kept, dataFolder);
        } catch (const StoreError &back) {
            throw StoreError(
                QStringLiteral("%1 The previous data folder is kept as %2: %3")
                    .arg(error.message(), native(parent + QLatin1Char('/') + kept), back.message()));
        }
        throw;
    }
    syncFileSystemOf(parent);
    RestoreOutcome outcome;
    outcome.added = int(summary.files.size());
    outcome.keptFolder = kept;
    return outcome;
}

QFuture<RestoreOutcome> startRestore(const QString &archive, const QString &dataFolder, RestoreMode mode,
                                     const QDateTime &at)
{
    return runInPool(*QThreadPool::globalInstance(), [archive, dataFolder, mode, at] {
        return mode == RestoreMode::addMissing ? addMissing(archive, dataFolder)
                                               : replaceAll(archive, dataFolder, at);
    });
}

} // namespace

BackupRestore::BackupRestore(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{ }

BackupRestore::~BackupRestore()
{
    cancel();
}

QString BackupRestore::dataFolder() const
{
    const QString location = QDir::fromNativeSeparators(m_state.repository().storage().describeLocation());
    if (!QDir::isAbsolutePath(location) || !QFileInfo(location).isDir())
        return {};
    // The folder itself, not a link to it: a restore works beside the folder, on its file
    // system, and moves the folder rather than the link.
    const QString canonical = QFileInfo(location).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(location) : canonical;
}

void BackupRestore::cancel()
{
    m_cancel->store(true);
}

QFuture<BackupResult> BackupRestore::backUp(QString destination)
{
    m_cancel->store(false);
    const QString folder = dataFolder();
    if (folder.isEmpty())
        throw StoreError(QStringLiteral("The data is not kept in a folder: there is nothing to back up."));
    // What the screens changed belongs in the backup.
    co_await m_state.flushTemplates();
    co_await m_state.flushInspections();
    if (m_cancel->load()) {
        BackupResult cancelled;
        cancelled.cancelled = true;
        co_return cancelled;
    }
    const QFuture<BackupResult> writing = startBackup(folder, destination, m_cancel);
    auto *watcher = new QFutureWatcher<BackupResult>(this);
    connect(watcher, &QFutureWatcherBase::progressValueChanged, this,
            [this, watcher](int done) { Q_EMIT progress(done, watcher->progressMaximum()); });
    watcher->setFuture(writing);
    BackupResult result = co_await writing;
    delete watcher;
    co_return result;
}

QFuture<BackupSummary> BackupRestore::check(QString archive)
{
    return runInPool(*QThreadPool::globalInstance(), [archive] { return verifyBackup(archive); });
}

QFuture<RestoreOutcome> BackupRestore::restore(QString archive, RestoreMode mode)
{
    const QString folder = dataFolder();
    if (folder.isEmpty())
        throw StoreError(
            QStringLiteral("The data is not kept in a folder: a backup cannot be restored here."));
    co_await m_state.prepareForRestore();
    const QDateTime now = QDateTime::currentDateTime();
    std::exception_ptr failure;
    RestoreOutcome outcome;
    try {
        const QFuture<RestoreOutcome> work = startRestore(archive, folder, mode, now);
        outcome = co_await work;
    } catch (...) {
        failure = std::current_exception();
    }
    // Also after a failure, which left the folder as it was: the state takes changes again.
    co_await m_state.reload();
    if (failure)
        std::rethrow_exception(failure);
    co_return outcome;
}

QString BackupRestore::keptFolderName(const QDateTime &at)
{
    return QStringLiteral("hullmark-before-restore-") + at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}
