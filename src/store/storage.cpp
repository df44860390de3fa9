#include "store/storage.h"

#include "store/io_storage.h"

std::unique_ptr<Storage> makeStorage()
{
    return std::make_unique<IoStorage>();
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
