/*
 * Settles which folder a command works on, checks it, and opens it through storage and repository,
 * so a command starts with a repository whose init has finished.
 */
#include "cli/data_folder.h"

#include "cli/command_error.h"

#include <QDir>
#include <QFileInfo>

QString DataFolder::pathOf(const QString &given)
{
    const QString folder = given.isEmpty() ? defaultDataFolder() : given;
    if (folder.isEmpty())
        throw CommandError(
            QStringLiteral("there is no documents folder: give the data folder with --data-dir"));
    return QDir::cleanPath(QDir(folder).absolutePath());
}

void DataFolder::requireExisting(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw CommandError(
            QStringLiteral("the data folder %1 does not exist").arg(QDir::toNativeSeparators(path)));
    if (!info.isDir())
        throw CommandError(
            QStringLiteral("the data folder %1 is no folder").arg(QDir::toNativeSeparators(path)));
}

// The comma expression runs the check before IoStorage is built. m_storage is declared ahead of
// m_repository, which is built on it.
DataFolder::DataFolder(const QString &path)
    : m_path(path)
    , m_storage((requireExisting(path), path))
    , m_repository(m_storage)
{
    m_repository.init().waitForFinished();
}
