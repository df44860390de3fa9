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
    if (socket.state() != QLocalSocket::UnconnectedState)
        loop.exec();
    return answer == QByteArray(1, comingForward);
}

void SingleInstance::answer()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        Q_EMIT comeForwardRequested();
        socket->write(&comingForward, 1);
        socket->disconnectFromServer();
    }
}
