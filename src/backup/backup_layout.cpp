/*
 * Classifies the files of a data folder by their relative path and lists those that go into a
 * backup. The classification looks at the path text alone, so it serves the entry names of an
 * archive as well as files on disk. The listing reads the top level and two named sub-folders
 * through one directory reader. Records can then be test-read with the store's own readers, and
 * nothing is kept between calls.
 */
#include "backup/backup_layout.h"

#include "core/format_error.h"
#include "store/repository.h"
#include "store/storage.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>

#include <system_error>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString templatePrefix = QStringLiteral("template/");
const QString inspectionPrefix = QStringLiteral("inspection/");

// The regular files of the folder that are no transient files, sorted; none when the folder is
// not there.
QStringList regularFilesIn(const QString &folder)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        // A missing folder counts as empty, since a data folder may lack "conflicts" or "photos".
        // Other failures throw, so that an unreadable folder does not pass for an empty one.
        if (errno == ENOENT)
            return names;
        throw StoreError(QStringLiteral("Could not list %1: %2")
                             .arg(QDir::toNativeSeparators(folder),
                                  QString::fromStdString(std::system_category().message(errno))));
    }
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        struct stat info = {};
        // Without following links, a symbolic link reports itself as a link and is dropped even
        // when it points to a regular file. A file that vanished after readdir named it is skipped
        // too.
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!isTransientFileName(name))
            names.append(name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting gives the same list for the same files.
    names.sort();
    return names;
}

} // namespace

BackupFileKind backupFileKind(const QString &path)
{
    // Only the first part of the path decides: "photos/a/b.jpg" is a photo, while "old/fleet.json"
    // is other, because its file name is never looked at.
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        const QStringView folder = QStringView(path).left(slash);
        if (folder == backupPhotosFolder)
            return BackupFileKind::photo;
        if (folder == conflictsFolder)
            return BackupFileKind::setAside;
        return BackupFileKind::other;
    }
    // The store lists every file whose key starts so as a record, a copy's file too.
    const QString key = fileNameKey(path);
    if (key.startsWith(templatePrefix))
        return BackupFileKind::templateRecord;
    if (key.startsWith(inspectionPrefix))
        return BackupFileKind::inspectionRecord;
    if (path == QLatin1String("fleet.json"))
        return BackupFileKind::fleet;
    return BackupFileKind::other;
}

QStringList backupFilesOf(const QString &dataFolder)
{
    QStringList paths;
    for (const QString &name : regularFilesIn(dataFolder)) {
        // Summaries that older versions cached at the top: derived, and removed at start-up.
        if (name.startsWith(QLatin1String("cache__")) && name.endsWith(QLatin1String(".json")))
            continue;
        paths.append(name);
    }
    for (const QString &folder : {conflictsFolder, backupPhotosFolder}) {
        for (const QString &name : regularFilesIn(dataFolder + QLatin1Char('/') + folder))
            paths.append(folder + QLatin1Char('/') + name);
    }
    return paths;
}

bool isBackupRecord(BackupFileKind kind)
{
    return kind == BackupFileKind::templateRecord || kind == BackupFileKind::inspectionRecord;
}

// The record that was read is thrown away; only the reader's FormatError matters. Kinds that are
// no record give nullopt unread.
std::optional<QString> backupRecordProblem(BackupFileKind kind, const QByteArray &bytes)
{
    try {
        if (kind == BackupFileKind::templateRecord)
            Repository::templateFromBytes(bytes);
        else if (kind == BackupFileKind::inspectionRecord)
            Repository::inspectionFromBytes(bytes);
    } catch (const FormatError &error) {
        return error.message();
    }
    return std::nullopt;
}
