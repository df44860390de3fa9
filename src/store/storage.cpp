#include "store/storage.h"

#include "store/io_storage.h"
#include "store/store_error.h"

#include <QDir>
#include <QStandardPaths>

std::unique_ptr<Storage> makeStorage()
{
    return std::make_unique<IoStorage>();
}

QString keyFileName(const QString &key)
{
    return QString(key).replace(QLatin1Char('/'), QStringLiteral("__"));
}

QString defaultDataFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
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
    return metadata.contains(fileName, Qt::CaseInsensitive);
}

QString conflictFileName(const QString &fileName, int attempt)
{
    if (attempt <= 1)
        return fileName;
    // "inspection__x - Copy.json" becomes "inspection__x - Copy (2).json"; a name without an
    // extension (or one that is all extension, ".x") takes the suffix at its end.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype at = dot > 0 ? dot : fileName.size();
    return fileName.left(at) + QStringLiteral(" (%1)").arg(attempt) + fileName.mid(at);
}
