#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <future>

#include <poll.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a blocking client off the main thread, so the server in this one can answer.
template <typename F> auto whileServing(F client)
{
    auto result = std::async(std::launch::async, client);
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(10);
    return result.get();
}

pid_t deadPid()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

// A socket file nobody listens on, as a killed copy leaves it.
bool leaveDeadSocket(const QString &path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(addr.sun_path, name.constData(), name.size());
    const bool bound = bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    close(fd);
    return bound;
}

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
    QSignalSpy shown(&running, &SingleInstance::showRequested);
    SingleInstance later(folder, runtime);
    if (later.claim())
        return false;
    return whileServing([&later] { return later.askRunningToShow(); }) && shown.count() == 1;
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

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QTemporaryDir> m_runtime;
};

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
    const QString a = SingleInstance(dir + QStringLiteral("/a"), rt).serverName();

    // The same folder however it is spelled, or the second copy cannot reach the first.
    QCOMPARE(SingleInstance(dir + QStringLiteral("/a/"), rt).serverName(), a);
    QCOMPARE(SingleInstance(dir + QStringLiteral("/b/../a"), rt).serverName(), a);
    QCOMPARE(SingleInstance(dir + QStringLiteral("/link"), rt).serverName(), a);
    QVERIFY(SingleInstance(dir + QStringLiteral("/b"), rt).serverName() != a);
    QCOMPARE(QFileInfo(a).absolutePath(), QFileInfo(rt).absoluteFilePath());

    SingleInstance first(dir + QStringLiteral("/a"), rt);
    QVERIFY(first.claim());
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
    lock.close();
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
        SingleInstance killed(m_folder->path(), m_runtime->path());
        QVERIFY(killed.claim());
        lockPath = killed.lockPath();
        serverName = killed.serverName();
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::ReadOnly));
        lockText = lock.readAll();
    }
    QVERIFY(!QFile::exists(lockPath));
    lockText = QByteArray::number(deadPid()) + lockText.mid(lockText.indexOf('\n'));
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(lockText);
    lock.close();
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
    SingleInstance second(folder, m_runtime->path());
    QVERIFY(!second.claim());
}

void TestSingleInstance::nobodyAnswersWithoutARunningCopy()
{
    SingleInstance alone(m_folder->path(), m_runtime->path());
    QVERIFY(!alone.askRunningToShow(300));
}

void TestSingleInstance::otherRequestsAreIgnored_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("another word") << QByteArray("quillbar quit\n");
    QTest::newRow("cut short") << QByteArray("quillbar show");
    QTest::newRow("other case") << QByteArray("QUILLBAR SHOW\n");
    QTest::newRow("more after it") << QByteArray("quillbar show\nquillbar show\n");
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
    QCOMPARE(st.st_mode & 077, 0u);
}

void TestSingleInstance::anotherUsersPeerIsRefused()
{
    if (geteuid() != 0)
        QSKIP("needs root to connect as another user");
    // A socket anyone may reach, so only the peer check stands between.
    QCOMPARE(chmod(QFile::encodeName(m_runtime->path()).constData(), 0777), 0);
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
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            _exit(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 ? 0 : 1);
        }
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
    QCOMPARE(acceptFrom(0), 1);
    QCOMPARE(acceptFrom(65534), 0);
    close(server);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single.moc"
