#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

// The bytes of a file the image picker gave, read on the thread pool (a picked file may sit on
// a slow disk). Fails with StoreError naming the path and the system's reason.
QFuture<QByteArray> readPickedFileOffThread(const QString &path);
