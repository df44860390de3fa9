#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

// Tells when files of a folder were added, removed or replaced by another program (a sync
// tool, a copy by hand): once, a moment after the last change of a burst, so that a sync run
// of many files is one notice.
class FolderWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int settleMs = 500;

    explicit FolderWatcher(const QString &folder, QObject *parent = nullptr);

    // The pause after the last change; tests fire it.
    QTimer &settleTimer() { return m_settle; }

Q_SIGNALS:
    void changed();

private:
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};
