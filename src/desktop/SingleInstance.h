#pragma once

#include "FolderLock.h"

#include <QObject>
#include <QString>

#include <memory>
#include <utility>

#include <sys/types.h>

class QSocketNotifier;

// One running copy per program folder: two copies would each save over the
// other's record. The first start holds a lock in the folder and listens on
// a socket only this user can reach; a later start finds the lock held and
// asks the running copy to show its main window instead of making a bar.
// A plain local socket: no network library is loaded for it.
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

    enum class Start {
        Run,     // this copy holds the folder
        Shown,   // the running copy was asked to show its main window
        Refused, // neither: refusal() says why
    };
    // What a start does: claims the folder, or reaches the copy that holds it.
    Start start(int timeoutMs = 5000);

    // Takes the lock, taking it over from a copy that died, and listens.
    // False when another copy holds it or the lock cannot be had.
    bool claim();

    // For a later start: asks the running copy to show its main window.
    // False when no copy of this user answered within the time.
    bool askRunningToShow(int timeoutMs = 5000) const;

    // Why a start cannot run nor reach the running copy: a text for the user.
    QString refusal() const;

    QString lockPath() const;
    QString serverName() const { return m_serverName; }

    // True when the socket's peer runs as this user.
    static bool peerIsThisUser(qintptr socketDescriptor);

    static constexpr char kLockName[] = ".quillbar.lock";
    // The executable a running copy has, in its folder.
    static constexpr char kProgramFile[] = "quillbar";

Q_SIGNALS:
    // A later start asked for the main window.
    void showRequested();

private:
    class Client;

    bool listen();
    void stopListening();
    void acceptAll();
    void serve(int fd);

    QString m_programDir;
    QString m_runtimeDir;
    QString m_serverName;
    std::unique_ptr<FolderLock> m_lock;
    FolderLock::Outcome m_outcome = FolderLock::Outcome::HeldUnknown;
    // After the lock, so it goes first: a copy that takes the lock next
    // finds no listener of ours.
    int m_listener = -1;
    std::pair<dev_t, ino_t> m_socketFile{}; // the socket's file, as made
    std::unique_ptr<QSocketNotifier> m_accepting;
    int m_clients = 0;
};
