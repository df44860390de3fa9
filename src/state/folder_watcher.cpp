#include "state/folder_watcher.h"

FolderWatcher::FolderWatcher(const QString &folder, QObject *parent)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &FolderWatcher::changed);
    // Every change restarts the pause. Writes that replace a file (ours, and those of sync
    // tools) rename into the folder, which the folder's own notice covers.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    m_watcher.addPath(folder);
}
