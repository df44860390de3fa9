#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// Keeps one running copy of the program per data folder, so that two copies never write over
// each other's changes. The copy that claims the folder first holds a lock file and listens on a
// local socket; a later claim on the same folder asks it, over that socket, to bring its window
// to the front, handing over the file the later copy was started to open, if any. Both live in a folder of
// this user's own (the runtime folder), named from a hash of the data folder's canonical path: nothing is
// added to the data folder, where a sync tool would carry the lock to another copy of the folder and keep
// that folder's program out. A lock left by a copy that died is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        // This copy holds the folder, or cannot tell (no lock can be made there): it goes on.
        first,
        // The running copy answered and comes to the front.
        broughtForward,
        // The folder is held, but the copy holding it did not answer.
        alreadyOpen,
    };

    // The user's runtime folder, or the temporary folder when there is none.
    static QString defaultRuntimeFolder();

    // Creates the data folder when it is missing, to name it by its canonical path. An empty
    // data folder (none could be found) is never held.
    explicit SingleInstance(const QString &dataFolder, const QString &runtimeFolder = defaultRuntimeFolder());
    ~SingleInstance() override;

    // The file this copy was started to open (an inspection file from the file manager): when
    // another copy holds the folder, claim() hands it over to that one.
    void setFileToOpen(const QString &file) { m_fileToOpen = file; }

    // Claims the data folder, once; waits at most answerWait for a running copy to answer.
    Claim claim(std::chrono::milliseconds answerWait = std::chrono::seconds(2));

    // Claims the data folder, once, for a run without a window (a command that writes): the lock
    // only, no socket, so that a window started meanwhile tells the user the folder is open.
    // False when another copy holds it; true, unguarded, when no lock can be made.
    bool holdWithoutWindow();

    // The lock file and the socket of this data folder.
    QString lockFile() const { return m_base + QStringLiteral(".lock"); }
    QString socketName() const { return m_base + QStringLiteral(".socket"); }

Q_SIGNALS:
    // A later copy was started on the same data folder: the window should come to the front,
    // and open the file the later copy was started to open (an absolute path; empty for none).
    void comeForwardRequested(const QString &fileToOpen);

private:
    bool askRunningCopy(std::chrono::milliseconds answerWait) const;
    void answer();
    void serve(QLocalSocket *socket, bool waitOver);

    QString m_base; // the lock and the socket, without their endings
    QString m_fileToOpen;
    std::unique_ptr<QLockFile> m_lock;
    // Declared after the lock, so that it closes first: once the lock is free, a new copy may
    // listen under the same name, and closing removes the socket file.
    std::unique_ptr<QLocalServer> m_server;
};
