#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

namespace {

// What the running copy answers a later one.
constexpr char comingForward = '!';
// A later copy asks with one line: the file it was started to open, or nothing.
constexpr char endOfRequest = '\n';
// How long the running copy waits for that line before it comes forward without a file.
constexpr int requestWaitMs = 1000;

// The folder as the file system names it, links resolved, so that every path to one folder
// gives one name.
QString canonicalFolder(const QString &folder)
{
    QDir().mkpath(folder); // a folder yet to be made has no canonical path
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

// Short enough for the longest socket path of the system (about 100 bytes) in a deep folder.
QString folderHash(const QString &folder)
{
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.left(16).toHex());
}

} // namespace

QString SingleInstance::defaultRuntimeFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

SingleInstance::SingleInstance(const QString &dataFolder, const QString &runtimeFolder)
{
    if (!dataFolder.isEmpty())
        m_base = QDir(runtimeFolder)
                     .filePath(QStringLiteral("hullmark-") + folderHash(canonicalFolder(dataFolder)));
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds answerWait)
{
    if (m_base.isEmpty())
        return Claim::first;
    m_lock = std::make_unique<QLockFile>(lockFile());
    // Held for the whole run: only a holder that is gone (its process, or the system since its
    // start) makes the lock stale, never its age.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock()) {
        if (m_lock->error() == QLockFile::LockFailedError)
            return askRunningCopy(answerWait) ? Claim::broughtForward : Claim::alreadyOpen;
        return Claim::first; // no lock can be made here: the program goes on unguarded
    }
    // A socket file left by a copy that died is in the way; holding the lock, this copy owns the name.
    QLocalServer::removeServer(socketName());
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::answer);
    // Should listening fail, later copies find no answer and tell the user the folder is open.
    m_server->listen(socketName());
    return Claim::first;
}

bool SingleInstance::holdWithoutWindow()
{
    if (m_base.isEmpty())
        return true;
    m_lock = std::make_unique<QLockFile>(lockFile());
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock() || m_lock->error() != QLockFile::LockFailedError;
}

bool SingleInstance::askRunningCopy(std::chrono::milliseconds answerWait) const
{
    QLocalSocket socket;
    QEventLoop loop;
    QByteArray answer;
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        answer = socket.read(1);
        loop.quit();
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(answerWait, &loop, &QEventLoop::quit);
    socket.connectToServer(socketName());
    // A refused connection fails at once, before the loop would run.
    if (socket.state() != QLocalSocket::UnconnectedState) {
        const QString file = m_fileToOpen.isEmpty() ? QString() : QFileInfo(m_fileToOpen).absoluteFilePath();
        socket.write(file.toUtf8() + endOfRequest);
        loop.exec();
    }
    return answer == QByteArray(1, comingForward);
}

void SingleInstance::answer()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket, false); });
        // A caller that sends no line still brings the window forward.
        QTimer::singleShot(requestWaitMs, socket, [this, socket] { serve(socket, true); });
        serve(socket, false);
    }
}

// Answers the later copy once its line is in, or once the wait is over: a name in a path may
// come in several reads.
void SingleInstance::serve(QLocalSocket *socket, bool waitOver)
{
    const bool lineIn = socket->canReadLine();
    if (socket->property("served").toBool() || (!lineIn && !waitOver))
        return;
    socket->setProperty("served", true);
    const QByteArray line = lineIn ? socket->readLine().chopped(1) : QByteArray();
    Q_EMIT comeForwardRequested(QString::fromUtf8(line));
    socket->write(&comingForward, 1);
    socket->disconnectFromServer();
}
