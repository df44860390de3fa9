#pragma once

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

class AppState;
class BackupRestore;
class QSettings;

// Backups that write themselves into a folder the user chose (a USB stick, a network share): on
// the first start of each day, and at quit when a file of the data folder changed since the last
// one. Only the newest few stay there. The folder and the count are the user's settings on this
// computer, not the data folder's.
class AutoBackup : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultKeep = 7;

    AutoBackup(AppState &state, QSettings &settings, QObject *parent = nullptr);
    ~AutoBackup() override;

    // The folder backups go to; empty while automatic backups are off.
    QString folder() const;
    // How many of them stay.
    int keep() const;
    // An empty folder turns automatic backups off; keep is at least 1.
    void setUp(const QString &folder, int keep);
    // When the last automatic backup was written; invalid when none was.
    QDateTime lastBackup() const;

    enum class Moment { start, quit };
    // Writes a backup when one is due at the moment, then deletes the oldest beyond keep().
    // Yields whether one was written. Never fails: a failure is told once by failed().
    QFuture<bool> runIfDue(Moment moment, QDateTime now = QDateTime::currentDateTime());
    // Stops the backup running or about to run, which then leaves no file, and every later one
    // (a quit signal during the one at quit).
    void cancel();

    // Deletes the oldest backups in the folder beyond the count, touching only files named as
    // backups are (backupFileName); gives the names deleted. Throws StoreError when the folder
    // cannot be listed.
    static QStringList removeOldest(const QString &folder, int keep);

Q_SIGNALS:
    void failed(const QString &message);

private:
    QFuture<bool> runAfter(QFuture<bool> before, Moment moment, QDateTime now);

    QSettings &m_settings;
    BackupRestore *m_backups;
    QFuture<bool> m_run; // the last run asked for
    bool m_cancelled = false;
};
