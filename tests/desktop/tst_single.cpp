/*
 * Checks that one folder has one running copy, which holds a lock, and that a later start reaches
 * that copy through a local socket. Each test gets an empty folder and an empty runtime directory,
 * and a copy in it is an object in this process that has called claim(). Requests to it block, so
 * they run on a second thread while the main thread turns the event loop that serves them. Other
 * programs, dead copies and other users are played by forked children, which must be reaped or
 * stopped before a check can leave the test. Most tests end by sending one more ordinary request,
 * to show that the socket still serves.
 */
#include "SingleInstance.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QSysInfo>
#include <QThread>

#include <csignal>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a blocking client off the main thread, so the server in this one can answer.
template <typename F> auto whileServing(F client)
{
    // The policy must be given: under the default one the call may be deferred, wait_for() would
    // then never report ready, and the loop below would not end.
    auto result = std::async(std::launch::async, client);
    // The zero wait only polls. The time passes in qWait(), which handles events and so lets the
    // server accept and answer.
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(10);
    return result.get();
}

// Gives an id that belonged to a real process a moment ago. The system may hand it out again
// later, so it is good for prompt use only.
pid_t deadPid()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    // Until it is reaped, an ended child still occupies its id and would look alive to a check by
    // signal.
    waitpid(pid, nullptr, 0);
    return pid;
}

// A socket file nobody listens on, as a killed copy leaves it.
bool leaveDeadSocket(const QString &path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // Zero-filled, so the copied path ends in a zero byte. The path has to be shorter than
    // sun_path, as the copy below goes by the path's length.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(addr.sun_path, name.constData(), name.size());
    const bool bound = bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    // Closing a bound Unix socket leaves its file in place. As listen() was never called, a
    // connection to it is refused.
    close(fd);
    return bound;
}

// True means the connection was made and the bytes were offered, not that the server liked them.
// It blocks, so it has to run inside whileServing().
bool sendRaw(const QString &serverName, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(bytes);
    socket.waitForBytesWritten(2000);
    // Whatever comes back, if anything, within a moment.
    socket.waitForReadyRead(300);
    return true;
}

// A later start in the running copy's folder: it finds the lock held and
// its request reaches the running copy, once.
bool laterStartReaches(SingleInstance &running, const QString &folder, const QString &runtime)
{
    // The spy is new for each call, so the count is 1 on a second call with the same running copy
    // too, not 2.
    QSignalSpy shown(&running, &SingleInstance::showRequested);
    SingleInstance later(folder, runtime);
    if (later.claim())
        return false;
    // The count is read after the request has returned and without a further wait, so the signal
    // has to be delivered by then.
    return whileServing([&later] { return later.askRunningToShow(); }) && shown.count() == 1;
}

// A program that runs until killed, started from exe; with lockFd, it holds
// that lock as a copy does. Returns once it runs exe.
pid_t runAs(const QString &exe, int lockFd = -1)
{
    // Encoded before the fork, so the child has almost nothing to do before it becomes the other
    // program.
    const QByteArray path = QFile::encodeName(exe);
    const pid_t pid = fork();
    // Clearing the descriptor flags drops close-on-exec, so lockFd survives execl(). A flock lock
    // belongs to the open file that parent and child share, and stays held after the parent closes
    // its own descriptor.
    if (pid == 0) {
        if (lockFd >= 0)
            fcntl(lockFd, F_SETFD, 0);
        execl(path.constData(), path.constData(), "60", static_cast<char *>(nullptr));
        // Reached only when execl() fails. _exit() skips the exit handlers and buffered output
        // inherited from the test.
        _exit(127);
    }
    // Between fork and exec this link still names the test program, and a look at the lock's owner
    // would find the wrong executable. The wait gives up after 500 rounds of 10 ms, about 5
    // seconds, and returns the id all the same.
    const QString link = QStringLiteral("/proc/%1/exe").arg(pid);
    for (int i = 0; i < 500 && QFileInfo(link).symLinkTarget() != QFileInfo(exe).absoluteFilePath(); ++i)
        QThread::msleep(10);
    return pid;
}

void stop(pid_t pid)
{
    // Cases that start no process leave the id at -1, and kill(-1) would signal every process this
    // user may signal.
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// Three lines: process id, program name, host. lockText(4242, "elsewhere") gives "4242",
// "quillbar" and "elsewhere", each ended by a newline.
QByteArray lockText(qint64 pid, const QString &host = QSysInfo::machineHostName())
{
    return QByteArray::number(pid) + "\nquillbar\n" + host.toUtf8() + "\n";
}

// Opens for reading only, because an immutable file refuses to be opened for writing and the same
// function must be able to clear the flag again. False where the file system has no such flags or
// the right to set them is lacking.
bool setImmutable(const QString &path, bool on)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    // The new flags build on those read above, which keeps the file's other flags. If reading
    // failed, nothing is written.
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void namesFollowTheFolder();
    void laterStartShowsTheRunningOne();
    void differentFoldersDoNotMeet();
    void aLongRunningCopyKeepsItsLock();
    void aDeadCopyIsTakenOver();
    void aFolderWithoutNewFilesStillHasOneCopy();
    void nobodyAnswersWithoutARunningCopy();
    void otherRequestsAreIgnored_data();
    void otherRequestsAreIgnored();
    void theSocketIsPrivate();
    void anotherUsersPeerIsRefused();
    void locks_data();
    void locks();
    void aBurstOfConnectionsLeavesTheSocketServing_data();
    void aBurstOfConnectionsLeavesTheSocketServing();
    void aBindMountedFolderMeetsTheRunningCopy();
    void anotherUsersSocketIsNotAsked();

private:
    // The folder a copy runs for: it decides the socket's name and normally holds the lock.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Holds the socket files, and the lock too when the folder cannot take one.
    std::unique_ptr<QTemporaryDir> m_runtime;
};

// Runs before each test and each data row. Replacing the directories deletes the old ones with
// their locks and sockets, so no row sees what another left.
void TestSingleInstance::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid() && m_runtime->isValid());
}

void TestSingleInstance::namesFollowTheFolder()
{
    const QString dir = m_folder->path();
    QVERIFY(QDir(dir).mkdir(QStringLiteral("a")));
    QVERIFY(QDir(dir).mkdir(QStringLiteral("b")));
    QVERIFY(QFile::link(dir + QStringLiteral("/a"), dir + QStringLiteral("/link")));
    const QString rt = m_runtime->path();
    // These objects never call claim(), so the name has to follow from the two paths alone.
    const QString a = SingleInstance(dir + QStringLiteral("/a"), rt).serverName();

    // The same folder however it is spelled, or the second copy cannot reach the first.
    QCOMPARE(SingleInstance(dir + QStringLiteral("/a/"), rt).serverName(), a);
    QCOMPARE(SingleInstance(dir + QStringLiteral("/b/../a"), rt).serverName(), a);
    // Tidying the text of the path is not enough here: the link has to be resolved.
    QCOMPARE(SingleInstance(dir + QStringLiteral("/link"), rt).serverName(), a);
    QVERIFY(SingleInstance(dir + QStringLiteral("/b"), rt).serverName() != a);
    QCOMPARE(QFileInfo(a).absolutePath(), QFileInfo(rt).absoluteFilePath());

    SingleInstance first(dir + QStringLiteral("/a"), rt);
    QVERIFY(first.claim());
    // Asked after claim(), which may settle on another place when the folder takes no new file.
    QCOMPARE(QFileInfo(first.lockPath()).absolutePath(),
             QFileInfo(dir + QStringLiteral("/a")).absoluteFilePath());
}

void TestSingleInstance::laterStartShowsTheRunningOne()
{
    SingleInstance first(m_folder->path(), m_runtime->path());
    QVERIFY(first.claim());
    QVERIFY(laterStartReaches(first, m_folder->path(), m_runtime->path()));
    // Again: the server keeps serving.
    QVERIFY(laterStartReaches(first, m_folder->path(), m_runtime->path()));
}

void TestSingleInstance::differentFoldersDoNotMeet()
{
    QTemporaryDir other;
    SingleInstance first(m_folder->path(), m_runtime->path());
    QVERIFY(first.claim());
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    // Both copies share the runtime directory, so only the folder keeps their sockets apart.
    SingleInstance elsewhere(other.path(), m_runtime->path());
    QVERIFY(elsewhere.claim());
    QVERIFY(laterStartReaches(elsewhere, other.path(), m_runtime->path()));
    QCOMPARE(shown.count(), 0);
}

void TestSingleInstance::aLongRunningCopyKeepsItsLock()
{
    SingleInstance first(m_folder->path(), m_runtime->path());
    QVERIFY(first.claim());
    // A lock file an hour old, its owner alive: still held.
    QFile lock(first.lockPath());
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    // This open and close happen in the process that owns the lock. A POSIX fcntl lock would be
    // lost by it, and the claim below would then succeed.
    lock.close();
    // The file names this very process, yet the claim must fail because the first object holds the
    // lock. The OwnPid row of locks() is the opposite: the same id, but nobody holding the file.
    SingleInstance second(m_folder->path(), m_runtime->path());
    QVERIFY(!second.claim());
}

void TestSingleInstance::aDeadCopyIsTakenOver()
{
    // What a killed copy leaves: its lock, naming a process that is gone,
    // and its socket file with nobody listening.
    QByteArray lockText;
    QString lockPath;
    QString serverName;
    {
        // A real copy runs first, so the path, the name and the text of the lock are genuine.
        // Leaving the block ends it in the normal way.
        SingleInstance killed(m_folder->path(), m_runtime->path());
        QVERIFY(killed.claim());
        lockPath = killed.lockPath();
        serverName = killed.serverName();
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::ReadOnly));
        lockText = lock.readAll();
    }
    // A normal end removes the lock, so the remains of a killed copy have to be put back by hand.
    QVERIFY(!QFile::exists(lockPath));
    // Only the first line changes: the text from the first newline on is kept, and the dead
    // process's id goes before it.
    lockText = QByteArray::number(deadPid()) + lockText.mid(lockText.indexOf('\n'));
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(lockText);
    lock.close();
    // bind() needs a free name, so this also shows that the ended copy removed its socket file.
    // The file made here would in turn block a plain bind() by the next copy.
    QVERIFY(leaveDeadSocket(serverName));

    SingleInstance next(m_folder->path(), m_runtime->path());
    QVERIFY(next.claim());
    QVERIFY(laterStartReaches(next, m_folder->path(), m_runtime->path()));
}

void TestSingleInstance::aFolderWithoutNewFilesStillHasOneCopy()
{
    // A folder where no lock file can be made (here: one that is not there).
    const QString folder = m_folder->path() + QStringLiteral("/missing");
    SingleInstance first(folder, m_runtime->path());
    QVERIFY(first.claim());
    QVERIFY(first.lockPath().startsWith(m_runtime->path()));
    // The second copy has to arrive at the same substitute place, or both would run.
    SingleInstance second(folder, m_runtime->path());
    QVERIFY(!second.claim());
}

void TestSingleInstance::nobodyAnswersWithoutARunningCopy()
{
    SingleInstance alone(m_folder->path(), m_runtime->path());
    // Called directly on the main thread, as no server in this process has to answer.
    QVERIFY(!alone.askRunningToShow(300));
}

void TestSingleInstance::otherRequestsAreIgnored_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("another word") << QByteArray("quillbar quit\n");
    // The request without its closing newline does not count, even though the client then goes
    // away.
    QTest::newRow("cut short") << QByteArray("quillbar show");
    QTest::newRow("other case") << QByteArray("QUILLBAR SHOW\n");
    // Two requests in one message count as none, not as one or two.
    QTest::newRow("more after it") << QByteArray("quillbar show\nquillbar show\n");
    // 1 << 20 is 1,048,576 bytes without a newline, after which the server must still serve.
    QTest::newRow("a flood") << QByteArray(1 << 20, 'x');
    QTest::newRow("nothing") << QByteArray();
}

void TestSingleInstance::otherRequestsAreIgnored()
{
    QFETCH(QByteArray, bytes);
    SingleInstance first(m_folder->path(), m_runtime->path());
    QVERIFY(first.claim());
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    const QString name = first.serverName();
    QVERIFY(whileServing([&name, &bytes] { return sendRaw(name, bytes); }));
    // Gives a late signal time to arrive; a count of 0 read at once would prove little.
    QTest::qWait(100);
    QCOMPARE(shown.count(), 0);
    // The one request still works afterwards.
    QVERIFY(laterStartReaches(first, m_folder->path(), m_runtime->path()));
}

void TestSingleInstance::theSocketIsPrivate()
{
    SingleInstance first(m_folder->path(), m_runtime->path());
    QVERIFY(first.claim());
    struct stat st
    {
    };
    QCOMPARE(stat(QFile::encodeName(first.serverName()).constData(), &st), 0);
    QVERIFY(S_ISSOCK(st.st_mode));
    QCOMPARE(st.st_uid, geteuid());
    // The mask keeps the bits for group and others: 0600 gives 0 and passes, 0755 gives 055 and
    // fails.
    QCOMPARE(st.st_mode & 077, 0u);
}

void TestSingleInstance::anotherUsersPeerIsRefused()
{
    if (geteuid() != 0)
        QSKIP("needs root to connect as another user");
    // A socket anyone may reach, so only the peer check stands between.
    QCOMPARE(chmod(QFile::encodeName(m_runtime->path()).constData(), 0777), 0);
    // The listening socket is made by hand, so that peerIsThisUser() is judged alone, without the
    // rest of a copy.
    const QByteArray path = QFile::encodeName(m_runtime->path() + QStringLiteral("/open"));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), path.size());
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    QCOMPARE(bind(server, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    QCOMPARE(chmod(path.constData(), 0777), 0);
    QCOMPARE(::listen(server, 2), 0);

    // 1: the peer is this user, 0: it is not, -1: no peer came.
    const auto acceptFrom = [&](uid_t uid) {
        const pid_t child = fork();
        if (child == 0) {
            if (setuid(uid) != 0)
                _exit(2);
            // The connection is completed by the listen queue, before accept() is called, so the
            // child may be gone by the time it is accepted.
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            _exit(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 ? 0 : 1);
        }
        // The limit of 5 seconds keeps accept() from waiting forever when the child could not
        // change user or connect. The result is then -1, which neither check below expects.
        pollfd waiting{server, POLLIN, 0};
        const bool came = poll(&waiting, 1, 5000) == 1;
        const int fd = came ? accept(server, nullptr, nullptr) : -1;
        waitpid(child, nullptr, 0);
        if (fd < 0)
            return -1;
        const bool same = SingleInstance::peerIsThisUser(fd);
        close(fd);
        return same ? 1 : 0;
    };
    // The test goes on only as root, so user 0 is this user.
    QCOMPARE(acceptFrom(0), 1);
    QCOMPARE(acceptFrom(65534), 0);
    close(server);
}

// What a lock file in the folder may hold when a copy starts, and whether
// the start may take it over; when not, what its box must name.
enum class LockCase {
    OtherProgram,
    OtherProgramHoldingIt,
    // The executable has the right name but lies in a different folder, so its live process does
    // not count as a copy of this one.
    QuillbarOfAnotherFolder,
    // A new process can be given the id that a dead copy left in the file.
    OwnPid,
    Empty,
    Garbage,
    // Holds the lock from an executable inside the folder but opens no socket, so a request finds
    // nobody.
    RunningCopy,
    AnotherMachine,
    Unreadable,
    Directory,
    Link,
};
// Lets the values travel in the QVariants of the data table, which addColumn() and QFETCH use.
Q_DECLARE_METATYPE(LockCase)

void TestSingleInstance::locks_data()
{
    QTest::addColumn<LockCase>("lockCase");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("named"); // in the box of a start that is refused
    QTest::newRow("a live program of another name") << LockCase::OtherProgram << true << QString();
    QTest::newRow("another program holding its lock")
        << LockCase::OtherProgramHoldingIt << true << QString();
    QTest::newRow("a copy of another folder") << LockCase::QuillbarOfAnotherFolder << true << QString();
    QTest::newRow("the starting process's own id") << LockCase::OwnPid << true << QString();
    QTest::newRow("empty") << LockCase::Empty << true << QString();
    QTest::newRow("garbage") << LockCase::Garbage << true << QString();
    QTest::newRow("a running copy that does not answer")
        << LockCase::RunningCopy << false << QStringLiteral("応答がありません");
    QTest::newRow("another machine") << LockCase::AnotherMachine << false << QStringLiteral("「elsewhere」");
    QTest::newRow("unreadable") << LockCase::Unreadable << false << QStringLiteral("ロックファイルを開けません");
    QTest::newRow("a directory") << LockCase::Directory << false << QStringLiteral("ファイルでないもの");
    QTest::newRow("a link") << LockCase::Link << false << QStringLiteral("ファイルでないもの");
}

void TestSingleInstance::locks()
{
    QFETCH(LockCase, lockCase);
    QFETCH(bool, taken);
    QFETCH(QString, named);
    const QString folder = m_folder->path();
    // Built from the constant, because the file has to be planted before the object under test
    // exists.
    const QString lockPath = QDir(folder).filePath(QString::fromLatin1(SingleInstance::kLockName));
    QTemporaryDir other;
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    QVERIFY(!sleep.isEmpty());
    pid_t owner = -1;
    const auto plant = [&](const QByteArray &bytes) {
        TestSupport::writeFile(lockPath, bytes);
    };
    switch (lockCase) {
    case LockCase::OtherProgram:
        owner = runAs(sleep);
        plant(lockText(owner));
        break;
    case LockCase::OtherProgramHoldingIt:
    case LockCase::RunningCopy: {
        // A copy's own executable in this folder, or any program, holding the lock.
        QString exe = sleep;
        if (lockCase == LockCase::RunningCopy) {
            exe = QDir(folder).filePath(QStringLiteral("quillbar"));
            QVERIFY(QFile::copy(sleep, exe));
        }
        // The lock needs a file before the owner starts, and the owner's id is known only
        // afterwards, so the file begins empty and gets its text last.
        plant(QByteArray());
        const int fd = open(QFile::encodeName(lockPath).constData(), O_RDWR);
        QCOMPARE(flock(fd, LOCK_EX | LOCK_NB), 0);
        owner = runAs(exe, fd);
        // From here the child alone keeps the lock, and stopping the child frees it.
        close(fd);
        plant(lockText(owner));
        break;
    }
    case LockCase::QuillbarOfAnotherFolder: {
        const QString exe = QDir(other.path()).filePath(QStringLiteral("quillbar"));
        QVERIFY(QFile::copy(sleep, exe));
        owner = runAs(exe);
        plant(lockText(owner));
        break;
    }
    case LockCase::OwnPid:
        plant(lockText(getpid()));
        break;
    case LockCase::Empty:
        plant(QByteArray());
        break;
    case LockCase::Garbage:
        // The escape \xFF ends before the n, which is no hex digit. The first line is no number
        // and the bytes are not valid UTF-8.
        plant(QByteArray("\x01\xFFnot a lock\n\n\n"));
        break;
    case LockCase::AnotherMachine:
        // An id from another host says nothing about processes here, so the start cannot tell
        // whether the owner lives.
        plant(lockText(4242, QStringLiteral("elsewhere")));
        break;
    case LockCase::Unreadable:
        plant(lockText(4242));
        // Root reads any file; an immutable one it cannot open for writing.
        if (geteuid() == 0)
            QVERIFY(setImmutable(lockPath, true));
        else
            QVERIFY(QFile::setPermissions(lockPath, {}));
        break;
    case LockCase::Directory:
        QVERIFY(QDir(folder).mkdir(QString::fromLatin1(SingleInstance::kLockName)));
        break;
    case LockCase::Link:
        // The target is never made, so the link leads nowhere. The start has to refuse it, not
        // follow it and create the target.
        QVERIFY(QFile::link(other.filePath(QStringLiteral("target")), lockPath));
        break;
    }
    // Kept to show that a refused start leaves the file's text alone. A directory or a dangling
    // link has none.
    const QByteArray before = QFileInfo(lockPath).isFile() ? TestSupport::readFile(lockPath) : QByteArray();

    SingleInstance start(folder, m_runtime->path());
    const SingleInstance::Start outcome = start.start(300);
    // The flag is cleared and the owner stopped before the first check, because a failed check
    // returns at once and would leave an undeletable file or a running process behind.
    if (lockCase == LockCase::Unreadable && geteuid() == 0)
        setImmutable(lockPath, false);
    stop(owner);

    QCOMPARE(outcome, taken ? SingleInstance::Start::Run : SingleInstance::Start::Refused);
    if (taken) {
        QCOMPARE(start.lockPath(), lockPath);
        // Taking over means writing this process's id in place of what was planted.
        QCOMPARE(TestSupport::readFile(lockPath).split('\n').first(), QByteArray::number(getpid()));
        QVERIFY(laterStartReaches(start, folder, m_runtime->path()));
        return;
    }
    const QString box = start.refusal();
    QVERIFY2(box.contains(named), qPrintable(box));
    // Removing the lock of a live copy would let a second one start.
    if (lockCase == LockCase::RunningCopy)
        QVERIFY2(!box.contains(QStringLiteral("削除")) && box.contains(QString::number(owner)), qPrintable(box));
    if (QFileInfo(lockPath).isFile() && !QFileInfo(lockPath).isSymLink())
        QCOMPARE(TestSupport::readFile(lockPath), before);
}

void TestSingleInstance::aBurstOfConnectionsLeavesTheSocketServing_data()
{
    QTest::addColumn<bool>("fewDescriptors");
    QTest::newRow("descriptors to spare") << false;
    // accept() fails for want of a descriptor while the burst lasts.
    QTest::newRow("descriptors run out") << true;
}

void TestSingleInstance::aBurstOfConnectionsLeavesTheSocketServing()
{
    QFETCH(bool, fewDescriptors);
    SingleInstance first(m_folder->path(), m_runtime->path());
    QVERIFY(first.claim());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(first.serverName());
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));

    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The child starts from these limits, and this process goes back to them after the burst.
    const rlimit saved = limit;
    // 2,000 connections from another process of this user, held open until
    // it ends (or, while descriptors run out here, let go at once); its
    // status says whether most got through.
    const pid_t burst = fork();
    if (burst == 0) {
        rlimit mine = saved;
        // Up to 2,000 sockets stay open at once, so the child raises its own soft limit, which may
        // not pass the hard one.
        mine.rlim_cur = std::min<rlim_t>(saved.rlim_max, 4096);
        setrlimit(RLIMIT_NOFILE, &mine);
        int connected = 0;
        for (int i = 0; i < 2000; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            // 200,000 microseconds: a connection that finds the listen queue full gives up after
            // 0.2 seconds, and the child tries the next.
            timeval wait{0, 200000};
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0)
                ++connected;
            if (fewDescriptors)
                close(fd);
        }
        sleep(1);
        _exit(connected >= 1000 ? 0 : 1);
    }
    // A desktop session's usual limit; or, for the first moments of the
    // burst, room for only a few more than this process has open now.
    limit.rlim_cur = fewDescriptors ? rlim_t(QDir(QStringLiteral("/proc/self/fd")).count()) + 4 : 1024;
    // Set after the fork, so the child is not bound by it. Descriptors already open stay open;
    // only new ones fail once the limit is reached.
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &limit), 0);
    int status = -1;
    // waitpid() returns 0 while the child runs, and qWait() lets the server work meanwhile. After
    // 3,000 rounds of 5 ms, at least 15 seconds, the status is still -1, which does not read as a
    // normal exit and fails the check below.
    for (int i = 0; i < 3000 && waitpid(burst, &status, WNOHANG) == 0; ++i) {
        QTest::qWait(5);
        // After about half a second the descriptors come back, and the server has to take up the
        // waiting connections by itself.
        if (i == 100)
            QCOMPARE(setrlimit(RLIMIT_NOFILE, fewDescriptors ? &saved : &limit), 0);
    }
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the burst did not get through");
    QVERIFY(laterStartReaches(first, m_folder->path(), m_runtime->path()));
}

// The same folder reached through a bind mount: one socket name, one lock.
void TestSingleInstance::aBindMountedFolderMeetsTheRunningCopy()
{
    QTemporaryDir mountPoint;
    if (mount(QFile::encodeName(m_folder->path()).constData(), QFile::encodeName(mountPoint.path()).constData(),
              nullptr, MS_BIND, nullptr) != 0)
        QSKIP("needs the right to bind-mount a folder");
    // Declared after the directory and before the copy, so on leaving, the copy ends first, then
    // the mount goes, then the directory. Otherwise removing the directory would delete the shared
    // folder's contents through the mount.
    const auto unmount = qScopeGuard([&mountPoint] {
        umount(QFile::encodeName(mountPoint.path()).constData());
    });
    SingleInstance first(m_folder->path(), m_runtime->path());
    QVERIFY(first.claim());
    // A bind mount is no link, so resolving the path leaves two different paths. The name has to
    // rest on something both share.
    QCOMPARE(SingleInstance(mountPoint.path(), m_runtime->path()).serverName(), first.serverName());
    QVERIFY(laterStartReaches(first, mountPoint.path(), m_runtime->path()));
}

// A later start says nothing to a socket of that name that another user
// listens on, even one that answers as a copy would.
void TestSingleInstance::anotherUsersSocketIsNotAsked()
{
    if (geteuid() != 0)
        QSKIP("needs root to listen as another user");
    QCOMPARE(chmod(QFile::encodeName(m_runtime->path()).constData(), 0777), 0);
    // Supplies only the name. It must not claim, as that would put its own socket where the other
    // user's belongs.
    const SingleInstance later(m_folder->path(), m_runtime->path());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(later.serverName());
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    // The child writes a byte once it listens. Asking earlier could fail merely because nobody was
    // there, and the test would pass for the wrong reason.
    int ready[2];
    QCOMPARE(pipe(ready), 0);
    const pid_t impostor = fork();
    if (impostor == 0) {
        // Changed before the socket is made, so both the socket file and the listening process
        // belong to the other user.
        if (setuid(65534) != 0)
            _exit(2);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0)
            _exit(1);
        chmod(path.constData(), 0777);
        (void)!write(ready[1], "r", 1);
        for (;;) {
            const int c = accept(fd, nullptr, nullptr);
            char buffer[64];
            (void)!read(c, buffer, sizeof buffer);
            (void)!write(c, "ok\n", 3);
            close(c);
        }
    }
    char r = 0;
    QCOMPARE(read(ready[0], &r, 1), 1);
    // No whileServing() is needed, because the listener is a process of its own.
    const bool asked = later.askRunningToShow(1000);
    // The child loops until killed, so it is stopped before the check, which returns on failure.
    stop(impostor);
    QVERIFY(!asked);
}

// Sets up a QCoreApplication, so the event loop the server needs runs without a display.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single.moc"
