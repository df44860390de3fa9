#pragma once

#include <QFuture>
#include <QString>

// Template files as the user moves them between computers: reading one to import it, and the
// name offered when one is exported (its text is Repository::exportTemplateJson).
namespace templatefile {

// The file's text read as UTF-8. Throws StoreError, its text naming the file, when the path
// is a folder, the file is larger than templatelimits::maxBytes (also when it grew past it
// while read) or cannot be read.
QString read(const QString &path);
// read() on the thread pool.
QFuture<QString> readInPool(const QString &path);

// The file name offered when a template is exported: the name without the characters that
// are not ASCII letters or digits, "_", "-" or white space, trimmed, and ".hmtemplate.json".
QString exportFileName(const QString &templateName);

} // namespace templatefile
