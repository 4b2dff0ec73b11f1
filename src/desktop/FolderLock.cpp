#include "FolderLock.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A few rounds against another start that removes or replaces the file
// between our steps.
constexpr int kRounds = 5;

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool statPath(const QString &path, struct stat &st)
{
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// The lock's lines: process id, program name, host; as QLockFile writes them,
// so locks of earlier versions read the same.
FolderLock::Owner readOwner(int fd)
{
    char buffer[512];
    const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
    FolderLock::Owner owner;
    if (n <= 0)
        return owner;
    const QList<QByteArray> lines = QByteArray(buffer, n).split('\n');
    bool ok = false;
    const qlonglong pid = lines.value(0).trimmed().toLongLong(&ok);
    if (ok && pid > 0 && pid <= INT_MAX)
        owner.pid = pid_t(pid);
    owner.host = QString::fromUtf8(lines.value(2).trimmed());
    return owner;
}

QString errorText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスが拒否されました");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace

FolderLock::FolderLock(QString path, QString programDir, QString programFile)
    : m_path(std::move(path)), m_programDir(std::move(programDir)), m_programFile(std::move(programFile))
{}

FolderLock::~FolderLock()
{
    if (m_fd < 0)
        return;
    // Removed while still locked, and only when it is still ours, so a start
    // that is waiting for it never takes a file nobody will see again.
    if (isStillOurs(m_fd))
        ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

bool FolderLock::isStillOurs(int fd) const
{
    struct stat opened{};
    struct stat named{};
    return fstat(fd, &opened) == 0 && statPath(m_path, named) && sameInode(opened, named);
}

bool FolderLock::writeOwner(int fd) const
{
    const QByteArray text = QByteArray::number(qlonglong(getpid())) + '\n' + m_programFile.toUtf8() + '\n' +
                            QSysInfo::machineHostName().toUtf8() + '\n';
    return ftruncate(fd, 0) == 0 && pwrite(fd, text.constData(), size_t(text.size()), 0) == text.size();
}

bool FolderLock::isRunningCopy(pid_t pid, const QString &programDir, const QString &programFile)
{
    if (pid <= 0 || pid == getpid())
        return false;
    char target[PATH_MAX];
    const QByteArray link = "/proc/" + QByteArray::number(qlonglong(pid)) + "/exe";
    const ssize_t n = readlink(link.constData(), target, sizeof target - 1);
    if (n <= 0)
        return false;
    QString exe = QFile::decodeName(QByteArray(target, n));
    // A program replaced on disk while it runs (a new install) is still it.
    const QLatin1String deleted(" (deleted)");
    if (exe.endsWith(deleted))
        exe.chop(deleted.size());
    const QFileInfo info(exe);
    struct stat folder{};
    struct stat ours{};
    return info.fileName() == programFile && statPath(info.absolutePath(), folder) &&
           statPath(programDir, ours) && sameInode(folder, ours);
}

FolderLock::Outcome FolderLock::tryLock()
{
    const QByteArray name = QFile::encodeName(m_path);
    Outcome outcome = Outcome::HeldUnknown;
    for (int round = 0; round < kRounds; ++round) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) {
            // Locked before anything is written: a start that comes between
            // finds it held and waits for the answer of the socket.
            if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
                ::close(fd);
                continue;
            }
            writeOwner(fd);
            m_fd = fd;
            return Outcome::Taken;
        }
        if (errno != EEXIST)
            return Outcome::CannotCreate;
        if (lockExisting(outcome) == Step::Done)
            return outcome;
    }
    return outcome;
}

FolderLock::Step FolderLock::lockExisting(Outcome &outcome)
{
    const QByteArray name = QFile::encodeName(m_path);
    // Not blocking: a pipe of that name would hold the start forever.
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return Step::Again;
        if (error == ELOOP || error == EISDIR || error == ENXIO) {
            outcome = Outcome::NotAFile;
            return Step::Done;
        }
        m_reason = errorText(error);
        outcome = Outcome::Unreadable;
        return Step::Done;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        outcome = Outcome::NotAFile;
        return Step::Done;
    }
    m_owner = readOwner(fd);
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool heldByLiveProcess = !locked && errno == EWOULDBLOCK;
    const auto done = [fd, &outcome](Outcome o) {
        ::close(fd);
        outcome = o;
        return Step::Done;
    };
    // Another machine's copy cannot be seen from here, whatever the lock says.
    if (!m_owner.host.isEmpty() && m_owner.host != QSysInfo::machineHostName())
        return done(Outcome::HeldElsewhere);
    if (isRunningCopy(m_owner.pid, m_programDir, m_programFile))
        return done(Outcome::HeldHere);
    if (heldByLiveProcess) {
        // Locked but naming no one yet: a start that is writing its name.
        if (m_owner.pid == 0)
            return done(Outcome::HeldUnknown);
        // Locked by this very process, through another descriptor.
        if (m_owner.pid == getpid())
            return done(Outcome::HeldHere);
        // Locked by a process that is no copy of ours, one that inherited the
        // descriptor of a copy that died: the file is replaced.
        if (isStillOurs(fd))
            ::unlink(name.constData());
        ::close(fd);
        return Step::Again;
    }
    // The owner is gone (or the file system keeps no native locks and the
    // owner is no running copy): the lock is ours.
    if (!isStillOurs(fd)) {
        ::close(fd);
        return Step::Again;
    }
    writeOwner(fd);
    m_fd = fd;
    outcome = Outcome::Taken;
    return Step::Done;
}
