#include "SingleInstance.h"

#include "NativePath.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// The one request there is, and its answer; anything else is dropped.
const QByteArray kRequest = QByteArrayLiteral("quillbar show\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");
// A client that never completes its request does not keep the socket.
constexpr int kServeMs = 2000;

enum class LockResult { Taken, Held, Impossible };

// Two spellings of one folder give one name; different folders never meet.
QString folderKey(const QString &programDir)
{
    QFileInfo info(programDir);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    return QString::fromLatin1(
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

QString userRuntimeDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

} // namespace

SingleInstance::SingleInstance(const QString &programDir, const QString &runtimeDir, QObject *parent)
    : QObject(parent), m_programDir(programDir), m_runtimeDir(runtimeDir),
      m_serverName(QDir(runtimeDir).filePath(QStringLiteral("quillbar-") + folderKey(programDir)))
{}

SingleInstance::SingleInstance(const QString &programDir, QObject *parent)
    : SingleInstance(programDir, userRuntimeDir(), parent)
{}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryLock(const QString &path)
{
    m_lock = std::make_unique<QLockFile>(path);
    // Only a dead owner makes a lock stale; where the file system keeps no
    // native locks, the default would take the lock from any copy that has
    // been running for half a minute.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

bool SingleInstance::claim()
{
    if (!tryLock(QDir(m_programDir).filePath(QString::fromLatin1(kLockName)))) {
        if (m_lock->error() == QLockFile::LockFailedError)
            return false;
        // A folder that takes no new file may still hold writable records:
        // the lock then lives with the socket.
        if (!tryLock(m_serverName + QStringLiteral(".lock"))) {
            if (m_lock->error() == QLockFile::LockFailedError)
                return false;
            std::fprintf(stderr, "Quillbar: no lock for %s; another copy could start\n",
                         qPrintable(nativePath(m_programDir)));
            m_lock.reset();
        }
    }
    listen();
    return true;
}

void SingleInstance::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
    // With the access option the socket is made aside and renamed into
    // place, so one a killed copy left behind is simply replaced.
    if (m_server->listen(m_serverName))
        return;
    std::fprintf(stderr, "Quillbar: a later start cannot reach this one: %s\n",
                 qPrintable(m_server->errorString()));
}

void SingleInstance::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsThisUser(socket->socketDescriptor())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setReadBufferSize(kRequest.size() + 1);
    QTimer::singleShot(kServeMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
        received->append(socket->readAll());
        if (*received == kRequest) {
            socket->write(kAnswer);
            socket->disconnectFromServer();
            Q_EMIT showRequested();
        } else if (!kRequest.startsWith(*received)) {
            socket->abort();
            socket->deleteLater();
        }
    });
}

bool SingleInstance::askRunningToShow(int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    const auto remaining = [&deadline] {
        return int(deadline.remainingTime());
    };
    QLocalSocket socket;
    // The running copy may hold the lock a moment before it listens.
    for (;;) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(remaining()))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(remaining()))
        return false;
    while (socket.bytesAvailable() < kAnswer.size()) {
        if (!socket.waitForReadyRead(remaining()))
            return false;
    }
    return socket.read(kAnswer.size()) == kAnswer;
}

bool SingleInstance::peerIsThisUser(qintptr socketDescriptor)
{
#if defined(Q_OS_LINUX)
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == geteuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(int(socketDescriptor), &uid, &gid) != 0)
        return false;
    return uid == geteuid();
#else
    // A named pipe made with the user access option admits this user only.
    Q_UNUSED(socketDescriptor);
    return true;
#endif
}
