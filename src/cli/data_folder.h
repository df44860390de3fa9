#pragma once

#include "store/io_storage.h"
#include "store/repository.h"

#include <QString>

// The data folder a command works on, opened for reading through the store as the window reads
// it. Opening checks that the folder is there and never makes one.
class DataFolder
{
public:
    // The folder given (any relative path taken from the working folder), or the default one.
    static QString pathOf(const QString &given);
    // Throws CommandError when the folder does not exist or is no folder.
    static void requireExisting(const QString &path);

    // Opens the existing folder at the path (requireExisting).
    explicit DataFolder(const QString &path);

    const QString &path() const { return m_path; }
    Storage &storage() { return m_storage; }
    Repository &repository() { return m_repository; }

private:
    QString m_path;
    IoStorage m_storage;
    Repository m_repository;
};
