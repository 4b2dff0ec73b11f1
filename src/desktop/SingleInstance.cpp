#include "SingleInstance.h"

#include "NativePath.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The one request there is, and its answer; anything else is dropped.
const QByteArray kRequest = QByteArrayLiteral("quillbar show\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");
// A client that never completes its request does not keep the socket.
constexpr int kServeMs = 2000;
// Clients served at once; more are let go at once, so a flood of them
// never uses up the descriptors a save needs.
constexpr int kMaxClients = 16;
// After accept() found no descriptor free, the next try.
constexpr int kAcceptAgainMs = 100;

// One name for every path to a folder, bind mounts and links included: its
// device and inode. A folder not there yet is named by its path.
QString folderKey(const QString &programDir)
{
    struct stat st{};
    if (::stat(QFile::encodeName(programDir).constData(), &st) == 0)
        return QStringLiteral("%1-%2").arg(qulonglong(st.st_dev), 0, 16).arg(qulonglong(st.st_ino), 0, 16);
    const QString path = QDir::cleanPath(QFileInfo(programDir).absoluteFilePath());
    return QString::fromLatin1(
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

QString userRuntimeDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

// False when the path does not fit a socket address.
bool socketAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray name = QFile::encodeName(path);
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

int waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    pollfd p{fd, events, 0};
    int rc;
    do
        rc = poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
    while (rc < 0 && errno == EINTR);
    return rc;
}

enum class Asked { Answered, Again, Never };

// One try at the running copy: Again when nobody listens yet or the copy let
// us go (busy); Never when the socket belongs to another user.
Asked askOnce(const sockaddr_un &address, const QDeadlineTimer &deadline)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Asked::Again;
    const auto finish = [fd](Asked asked) {
        ::close(fd);
        return asked;
    };
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return finish(Asked::Again);
    // Whoever listens there must be this user, or nothing is said to it.
    if (!SingleInstance::peerIsThisUser(fd))
        return finish(Asked::Never);
    if (::send(fd, kRequest.constData(), size_t(kRequest.size()), MSG_NOSIGNAL) != kRequest.size())
        return finish(Asked::Again);
    QByteArray answer;
    while (answer.size() < kAnswer.size()) {
        if (waitFor(fd, POLLIN, deadline) <= 0)
            return finish(Asked::Again);
        char buffer[8];
        const ssize_t n = ::read(fd, buffer, size_t(kAnswer.size() - answer.size()));
        if (n <= 0)
            return finish(Asked::Again);
        answer.append(buffer, n);
    }
    return finish(answer == kAnswer ? Asked::Answered : Asked::Never);
}

} // namespace

// One connected client, for at most kServeMs.
class SingleInstance::Client : public QObject
{
public:
    Client(int fd, SingleInstance &server) : QObject(&server), m_fd(fd), m_server(server), m_reading(fd, QSocketNotifier::Read)
    {
        ++m_server.m_clients;
        connect(&m_reading, &QSocketNotifier::activated, this, &Client::read);
        QTimer::singleShot(kServeMs, this, &Client::finish);
    }
    ~Client() override
    {
        --m_server.m_clients;
        ::close(m_fd);
    }

private:
    void read()
    {
        char buffer[64];
        const ssize_t n = ::read(m_fd, buffer, size_t(qMin<qsizetype>(sizeof buffer, kRequest.size() + 1 - m_received.size())));
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0)
            return finish();
        m_received.append(buffer, n);
        if (m_received == kRequest) {
            ::send(m_fd, kAnswer.constData(), size_t(kAnswer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            finish();
            Q_EMIT m_server.showRequested();
        } else if (!kRequest.startsWith(m_received)) {
            finish();
        }
    }
    void finish()
    {
        m_reading.setEnabled(false);
        deleteLater();
    }

    int m_fd;
    SingleInstance &m_server;
    QSocketNotifier m_reading;
    QByteArray m_received;
};

SingleInstance::SingleInstance(const QString &programDir, const QString &runtimeDir, QObject *parent)
    : QObject(parent), m_programDir(programDir), m_runtimeDir(runtimeDir),
      m_serverName(QDir(runtimeDir).filePath(QStringLiteral("quillbar-") + folderKey(programDir)))
{}

SingleInstance::SingleInstance(const QString &programDir, QObject *parent)
    : SingleInstance(programDir, userRuntimeDir(), parent)
{}

SingleInstance::~SingleInstance()
{
    stopListening();
    // The clients count themselves off here, so they go while it stands.
    const QObjectList clients = children();
    qDeleteAll(clients);
}

QString SingleInstance::lockPath() const
{
    return m_lock ? m_lock->path() : QString();
}

bool SingleInstance::claim()
{
    const QString programFile = QString::fromLatin1(kProgramFile);
    m_lock = std::make_unique<FolderLock>(QDir(m_programDir).filePath(QString::fromLatin1(kLockName)),
                                          m_programDir, programFile);
    m_outcome = m_lock->tryLock();
    if (m_outcome == FolderLock::Outcome::CannotCreate) {
        // A folder that takes no new file may still hold writable records:
        // the lock then lives with the socket.
        m_lock = std::make_unique<FolderLock>(m_serverName + QStringLiteral(".lock"), m_programDir, programFile);
        m_outcome = m_lock->tryLock();
        if (m_outcome == FolderLock::Outcome::CannotCreate)
            std::fprintf(stderr, "Quillbar: no lock for %s; another copy could start\n",
                         qPrintable(nativePath(m_programDir)));
    }
    if (m_outcome != FolderLock::Outcome::Taken && m_outcome != FolderLock::Outcome::CannotCreate)
        return false;
    if (!listen())
        std::fprintf(stderr, "Quillbar: a later start cannot reach this one: %s\n", std::strerror(errno));
    return true;
}

SingleInstance::Start SingleInstance::start(int timeoutMs)
{
    if (claim())
        return Start::Run;
    const bool mayAnswer = m_outcome == FolderLock::Outcome::HeldHere || m_outcome == FolderLock::Outcome::HeldUnknown;
    if (!mayAnswer)
        return Start::Refused;
    if (askRunningToShow(timeoutMs))
        return Start::Shown;
    // The running copy may have ended while we asked.
    return claim() ? Start::Run : Start::Refused;
}

QString SingleInstance::refusal() const
{
    const QString lock = nativePath(lockPath());
    switch (m_outcome) {
    case FolderLock::Outcome::Taken:
    case FolderLock::Outcome::CannotCreate:
        return QString();
    case FolderLock::Outcome::HeldHere:
        return QStringLiteral("このフォルダーでは既に Quillbar (プロセス %1) が動いていますが、応答がありません。"
                              "\r\nこちらは起動せずに終了します。")
            .arg(m_lock->owner().pid);
    case FolderLock::Outcome::HeldElsewhere:
        return QStringLiteral("このフォルダーはコンピューター「%1」の Quillbar が使っています。"
                              "\r\nこちらは起動せずに終了します。\r\n"
                              "そのコンピューターで Quillbar が動いていないことが確かなら、"
                              "次のファイルを削除してください。\r\n%2")
            .arg(m_lock->owner().host, lock);
    case FolderLock::Outcome::HeldUnknown:
        return QStringLiteral("このフォルダーのロックファイルを別のプロセスが使っていて、応答がありません。"
                              "\r\nこちらは起動せずに終了します。\r\n%1")
            .arg(lock);
    case FolderLock::Outcome::NotAFile:
        return QStringLiteral("ロックファイルの名前の場所に、ファイルでないもの (フォルダーやリンクなど) があります。"
                              "\r\nこれを取り除いてから起動してください。\r\n%1")
            .arg(lock);
    case FolderLock::Outcome::Unreadable:
        return QStringLiteral("ロックファイルを開けません (%1)。\r\nこのファイルの権限を確かめてください。\r\n%2")
            .arg(m_lock->reason(), lock);
    }
    return QString();
}

bool SingleInstance::listen()
{
    sockaddr_un address{};
    const QString aside = m_serverName + QStringLiteral(".new");
    sockaddr_un asideAddress{};
    if (!socketAddress(m_serverName, address) || !socketAddress(aside, asideAddress)) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Made aside, closed to others, then renamed into place: a socket a
    // killed copy left behind is simply replaced, and nobody can connect
    // before the owner-only mode is set.
    ::unlink(asideAddress.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&asideAddress), sizeof asideAddress) != 0 ||
        ::chmod(asideAddress.sun_path, 0600) != 0 || ::listen(fd, 64) != 0 ||
        ::rename(asideAddress.sun_path, address.sun_path) != 0) {
        const int error = errno;
        ::unlink(asideAddress.sun_path);
        ::close(fd);
        errno = error;
        return false;
    }
    struct stat bound{};
    ::stat(address.sun_path, &bound);
    m_socketFile = {bound.st_dev, bound.st_ino};
    m_listener = fd;
    m_accepting = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_accepting.get(), &QSocketNotifier::activated, this, &SingleInstance::acceptAll);
    return true;
}

void SingleInstance::stopListening()
{
    if (m_listener < 0)
        return;
    m_accepting.reset();
    // Removed only while it is still the socket we made: a copy that took
    // the folder over may have put its own in place.
    struct stat named{};
    const QByteArray name = QFile::encodeName(m_serverName);
    if (::stat(name.constData(), &named) == 0 && std::pair(named.st_dev, named.st_ino) == m_socketFile)
        ::unlink(name.constData());
    ::close(m_listener);
    m_listener = -1;
}

void SingleInstance::acceptAll()
{
    for (;;) {
        const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            if (m_clients >= kMaxClients || !peerIsThisUser(fd))
                ::close(fd);
            else
                serve(fd);
            continue;
        }
        switch (errno) {
        case EAGAIN:
            return;
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            // No descriptor free: the waiting client stays queued, and the
            // socket is tried again once some may be.
            m_accepting->setEnabled(false);
            QTimer::singleShot(kAcceptAgainMs, this, [this] {
                if (m_accepting)
                    m_accepting->setEnabled(true);
            });
            return;
        default:
            // The socket itself failed: a new one takes its place.
            stopListening();
            if (!listen())
                std::fprintf(stderr, "Quillbar: a later start cannot reach this one: %s\n",
                             std::strerror(errno));
            return;
        }
    }
}

void SingleInstance::serve(int fd)
{
    new Client(fd, *this);
}

bool SingleInstance::askRunningToShow(int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    sockaddr_un address{};
    if (!socketAddress(m_serverName, address))
        return false;
    // The running copy may hold the lock a moment before it listens, or be
    // busy with other clients.
    for (;;) {
        switch (askOnce(address, deadline)) {
        case Asked::Answered:
            return true;
        case Asked::Never:
            return false;
        case Asked::Again:
            break;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(quint64(qMin<qint64>(100, deadline.remainingTime())));
    }
}

bool SingleInstance::peerIsThisUser(qintptr socketDescriptor)
{
#if defined(Q_OS_LINUX)
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(int(socketDescriptor), &uid, &gid) != 0)
        return false;
    return uid == geteuid();
#endif
}
