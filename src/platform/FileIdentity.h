#pragma once

#include <QString>
#include <QtGlobal>

// Which file a path names and when it last changed, from one stat: the
// device and inode, the size, and the times of the last write and of the
// last change of any kind, to the nanosecond where the file system keeps
// them. Two equal identities of a path mean the file was neither replaced
// nor written in between, unless a write came within the file system's time
// step of the first one: isSettled tells when that can no longer be.
struct FileIdentity
{
    bool known = false; // false for a missing file and where there is no stat
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    static FileIdentity of(const QString &path);
    // True when the file's last change lies so far back, at the moment the
    // identity was taken, that any later write gives it a later time, on
    // every file system's time step (up to two seconds).
    bool isSettled() const { return known && m_takenNs - changedNs > settleNs; }

    bool operator==(const FileIdentity &other) const
    {
        return known && other.known && device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }

private:
    static constexpr qint64 settleNs = 2'000'000'000;
    qint64 m_takenNs = 0; // the clock just after the stat
};
