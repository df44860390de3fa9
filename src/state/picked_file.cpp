/*
 * Reads a whole file into memory on the global thread pool, with the path copied into the task; an
 * error thrown there reaches the caller through the future.
 */
#include "state/picked_file.h"

#include "store/pool_task.h"
#include "store/store_error.h"

#include <QFile>
#include <QThreadPool>

namespace {

QByteArray readPickedFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // Catches a read that broke off part-way, whose bytes readAll() returns all the same.
    if (file.error() != QFileDevice::NoError)
        throw StoreError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return bytes;
}

} // namespace

QFuture<QByteArray> readPickedFileOffThread(const QString &path)
{
    return runInPool(*QThreadPool::globalInstance(), [path] { return readPickedFile(path); });
}
