/*
 * Supplies the parts of the key/value store that do not touch files themselves: fallback versions
 * of optional operations, the conflict handler behind its mutex, and the rules that map keys to
 * file names and back. A fallback builds on listKeys or readBytes, gives an empty result, or
 * returns a failed future. makeStorage chooses IoStorage as the concrete store. The naming
 * functions are free functions without shared state.
 */
#include "store/storage.h"

#include "store/io_storage.h"
#include "store/store_error.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

std::unique_ptr<Storage> makeStorage()
{
    return std::make_unique<IoStorage>();
}

// fileNameKey undoes this only for keys without "__" of their own: "photo/a" becomes "photo__a"
// and comes back, but "a__b" would come back as "a/b".
QString keyFileName(const QString &key)
{
    return QString(key).replace(QLatin1Char('/'), QStringLiteral("__"));
}

QString defaultDataFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // QDir with an empty path means the current folder, so an empty documents path must not reach
    // it.
    return documents.isEmpty() ? QString() : QDir(documents).filePath(QStringLiteral("hullmark"));
}

QFuture<QList<Storage::KeyStamp>> Storage::listKeyStamps(const QString &prefix)
{
    return listKeys(prefix).then(QtFuture::Launch::Sync, [](const QStringList &keys) {
        QList<KeyStamp> stamps;
        stamps.reserve(keys.size());
        for (const QString &key : keys)
            stamps.append({key, {}});
        return stamps;
    });
}

QFuture<std::optional<Storage::Found>> Storage::peek(const QString &key)
{
    return readBytes(key).then(QtFuture::Launch::Sync, [](const std::optional<QByteArray> &bytes) {
        return bytes ? std::optional<Found>(Found {*bytes, {}, false}) : std::nullopt;
    });
}

QFuture<void> Storage::markSeen(const QString &, const QByteArray &)
{
    return QtFuture::makeReadyFuture();
}

void Storage::setConflictHandler(ConflictHandler handler)
{
    QMutexLocker lock(&m_conflictMutex);
    m_conflictHandler = std::move(handler);
}

bool Storage::isGuardedKey(const QString &key)
{
    return !key.startsWith(QLatin1String("cache/")) && !key.startsWith(QLatin1String("photo/"));
}

// The handler runs with the mutex held, so it cannot be replaced in the middle of a call. It must
// not call setConflictHandler itself: QMutex is not recursive, and the thread would wait for
// itself.
void Storage::reportConflict(const QString &key, const QString &keptAs)
{
    QMutexLocker lock(&m_conflictMutex);
    if (m_conflictHandler)
        m_conflictHandler(key, keptAs);
}

QFuture<QString> Storage::setAside(const QString &key)
{
    return QtFuture::makeExceptionalFuture<QString>(
        std::make_exception_ptr(StoreError(QStringLiteral("\"%1\" cannot be set aside here.").arg(key))));
}

namespace {

template<typename T> QFuture<T> unsupported(const QString &what)
{
    return QtFuture::makeExceptionalFuture<T>(
        std::make_exception_ptr(StoreError(QStringLiteral("%1 is not possible here.").arg(what))));
}

// Dashes for the colons of an ISO time: file systems of other computers refuse colons.
const QString deletedTimeFormat = QStringLiteral("yyyy-MM-ddTHH-mm-ss'Z'");

} // namespace

QFuture<QString> Storage::moveToDeleted(const QStringList &, const QDateTime &)
{
    return unsupported<QString>(QStringLiteral("Deleting"));
}

QFuture<QList<Storage::DeletedItem>> Storage::listDeleted()
{
    return QtFuture::makeReadyFuture(QList<DeletedItem>());
}

QFuture<std::optional<QByteArray>> Storage::readDeleted(const QString &, const QString &)
{
    return QtFuture::makeReadyFuture(std::optional<QByteArray>());
}

QFuture<void> Storage::restoreDeleted(const QString &)
{
    return unsupported<void>(QStringLiteral("Restoring"));
}

QFuture<void> Storage::purgeDeleted(const QString &)
{
    return unsupported<void>(QStringLiteral("Purging"));
}

QString deletedItemName(const QString &key, const QDateTime &at, int attempt)
{
    QString stem = keyFileName(key);
    // Cuts the extension only at a dot past the first character, so ".x" keeps its name instead of
    // leaving an empty stem.
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        stem.truncate(dot);
    QString name = stem + QLatin1Char(' ') + at.toUTC().toString(deletedTimeFormat);
    if (attempt > 1)
        name += QStringLiteral(" (%1)").arg(attempt);
    return name;
}

std::optional<QDateTime> deletedItemTime(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^.+ (\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ)(?: \\(\\d+\\))?$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern checks only for digits, so a month 13 gets this far and is refused by the
    // validity check.
    QDateTime at = QDateTime::fromString(match.captured(1), deletedTimeFormat);
    if (!at.isValid())
        return std::nullopt;
    // The Z is quoted in the format and so read as plain text, which leaves a local time. Setting
    // the spec relabels the same clock digits as UTC; toUTC would shift them by the local offset.
    at.setTimeSpec(Qt::UTC);
    return at;
}

QString fileNameKey(const QString &fileName)
{
    return QString(fileName).replace(QStringLiteral("__"), QStringLiteral("/"));
}

bool isTransientFileName(const QString &fileName)
{
    static const QStringList endings {QStringLiteral(".tmp"), QStringLiteral(".part"),
                                      QStringLiteral(".partial"), QStringLiteral(".crdownload")};
    static const QStringList metadata {QStringLiteral("desktop.ini"), QStringLiteral(".DS_Store"),
                                       QStringLiteral("Thumbs.db")};
    if (fileName.startsWith(QLatin1String("~$")) || fileName.startsWith(QLatin1String(".~")))
        return true;
    for (const QString &ending : endings) {
        if (fileName.endsWith(ending, Qt::CaseInsensitive))
            return true;
    }
    // Whole names only, in any letter case: "thumbs.db" matches, "my Thumbs.db" does not.
    return metadata.contains(fileName, Qt::CaseInsensitive);
}

QString conflictFileName(const QString &fileName, int attempt)
{
    if (attempt <= 1)
        return fileName;
    // "inspection__x - Copy.json" becomes "inspection__x - Copy (2).json"; a name without an
    // extension (or one that is all extension, ".x") takes the suffix at its end.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Without a dot the search gives -1 and the end is used: "notes" becomes "notes (2)". Only the
    // last dot counts, so "a.tar.gz" becomes "a.tar (2).gz".
    const qsizetype at = dot > 0 ? dot : fileName.size();
    return fileName.left(at) + QStringLiteral(" (%1)").arg(attempt) + fileName.mid(at);
}
