/*
 * Turns a template file into text and a template name into a file name. A read refuses a folder or
 * an oversized file from its metadata before opening it, then checks the size again on the bytes
 * it got. The pool variant runs the same read on a worker thread.
 */
#include "state/template_file.h"

#include "core/template_limits.h"
#include "store/pool_task.h"
#include "store/store_error.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace templatefile {

using templatelimits::maxBytes;

QString read(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        throw StoreError(QStringLiteral("%1 is a folder, not a file.").arg(info.fileName()));
    const auto tooLarge = [&info] {
        return StoreError(QStringLiteral("%1 is larger than %2 MB, too large for a template.")
                              .arg(info.fileName())
                              .arg(maxBytes / (1024 * 1024)));
    };
    // A missing file has size 0 here, so it passes and gets its message from the failed open
    // below.
    if (info.size() > maxBytes)
        throw tooLarge();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("%1 (%2)").arg(info.fileName(), file.errorString()));
    // One byte past the limit tells a file that grew since it was measured.
    const QByteArray bytes = file.read(maxBytes + 1);
    // A failed read also returns bytes, perhaps none, so the error state is what tells it from an
    // empty file.
    if (file.error() != QFileDevice::NoError)
        throw StoreError(QStringLiteral("%1 (%2)").arg(info.fileName(), file.errorString()));
    if (bytes.size() > maxBytes)
        throw tooLarge();
    return QString::fromUtf8(bytes);
}

QFuture<QString> readInPool(const QString &path)
{
    // The path is captured by value, as the caller's string may be gone when the task runs.
    return runInPool(*QThreadPool::globalInstance(), [path] { return read(path); });
}

QString exportFileName(const QString &templateName)
{
    QString kept;
    for (const QChar c : templateName) {
        const char16_t u = c.unicode();
        const bool asciiWord = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        const bool space = u == u' ' || (u >= u'\t' && u <= u'\r');
        if (asciiWord || space)
            kept.append(c);
    }
    // Trimmed after the filter, since a dropped character can bare a space: "é Deck 2/3" becomes "
    // Deck 23" and then "Deck 23.hmtemplate.json".
    return kept.trimmed() + QStringLiteral(".hmtemplate.json");
}

} // namespace templatefile
