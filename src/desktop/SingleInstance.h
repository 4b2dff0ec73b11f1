#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

// One running copy per program folder: two copies would each save over the
// other's record. The first start holds a lock in the folder and listens on
// a socket only this user can reach; a later start finds the lock held and
// asks the running copy to show its main window instead of making a bar.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // runtimeDir holds the socket and, for a folder that cannot take a new
    // file, the lock; it must be private to the user.
    SingleInstance(const QString &programDir, const QString &runtimeDir, QObject *parent = nullptr);
    // The user's runtime folder.
    explicit SingleInstance(const QString &programDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, taking it over from a copy that died, and listens.
    // False when another copy holds it.
    bool claim();

    // For a later start: asks the running copy to show its main window.
    // False when no copy answered within the time.
    bool askRunningToShow(int timeoutMs = 5000) const;

    QString lockPath() const { return m_lock ? m_lock->fileName() : QString(); }
    QString serverName() const { return m_serverName; }

    // True when the socket's peer runs as this user.
    static bool peerIsThisUser(qintptr socketDescriptor);

    static constexpr char kLockName[] = ".quillbar.lock";

Q_SIGNALS:
    // A later start asked for the main window.
    void showRequested();

private:
    bool tryLock(const QString &path);
    void listen();
    void serve(QLocalSocket *socket);

    QString m_programDir;
    QString m_runtimeDir;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    // After the lock, so it goes first: a copy that takes the lock next
    // finds no listener of ours.
    std::unique_ptr<QLocalServer> m_server;
};
