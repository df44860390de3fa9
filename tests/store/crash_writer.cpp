// Rewrites one key of a store forever, alternating two contents, until it is killed.
// Usage: store_crash_writer <store folder> <key> <index of the first content, 0 or 1>

#include "crash_contents.h"
#include "store/io_storage.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 4)
        return 2;
    IoStorage storage(QString::fromLocal8Bit(argv[1]));
    storage.init().waitForFinished();
    const QString key = QString::fromLocal8Bit(argv[2]);
    const QByteArray contents[] = {crashContent(0), crashContent(1)};
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (int i = std::atoi(argv[3]);; ++i)
        storage.writeBytes(key, contents[i % 2]).waitForFinished();
}
