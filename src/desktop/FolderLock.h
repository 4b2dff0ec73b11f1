#pragma once

#include <QString>

#include <sys/types.h>

// The lock that keeps a program folder to one running copy: a file holding
// its owner's process id, program name and host, locked natively (flock) for
// as long as the owner lives. A lock is taken over unless its owner is a
// running copy of this program in this folder on this machine, found by the
// owner's executable; a lock naming another machine is never taken over, as
// its owner cannot be seen from here.
class FolderLock
{
public:
    enum class Outcome {
        Taken,
        HeldHere,      // by a running copy of this folder on this machine
        HeldElsewhere, // by a copy on another machine (owner().host)
        HeldUnknown,   // locked by a live process that has not said who it is yet
        NotAFile,      // a folder, link or other thing has the lock's name
        Unreadable,    // the file is there but cannot be opened (reason())
        CannotCreate,  // the folder takes no new file
    };
    struct Owner
    {
        pid_t pid = 0;
        QString host;
    };

    // programFile is the executable's file name a running copy has.
    FolderLock(QString path, QString programDir, QString programFile);
    ~FolderLock(); // releases the lock and removes the file, when taken
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    Outcome tryLock();

    const QString &path() const { return m_path; }
    const Owner &owner() const { return m_owner; }
    // Why the file could not be opened, for Unreadable.
    const QString &reason() const { return m_reason; }

    // True when pid runs the executable programFile that lies in programDir.
    static bool isRunningCopy(pid_t pid, const QString &programDir, const QString &programFile);

private:
    enum class Step { Done, Again };
    Step lockExisting(Outcome &outcome);
    bool writeOwner(int fd) const;
    bool isStillOurs(int fd) const;

    QString m_path;
    QString m_programDir;
    QString m_programFile;
    Owner m_owner;
    QString m_reason;
    int m_fd = -1;
};
