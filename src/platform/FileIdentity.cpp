/*
 * Fills an identity from one stat call and a clock reading; a failure leaves it unknown, and so
 * equal to nothing, itself included.
 */
#include "FileIdentity.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <time.h>
#endif

FileIdentity FileIdentity::of(const QString &path)
{
    FileIdentity id;
#ifdef Q_OS_UNIX
    struct stat st
    {
    };
    // stat follows links, so a link to a regular file counts as that file; directories and devices
    // stay unknown.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return id;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto ns = [](const timespec &t) {
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    id.known = true;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.modifiedNs = ns(st.st_mtim);
    id.changedNs = ns(st.st_ctim);
    id.m_takenNs = ns(now);
#else
    // No identity here: every check compares the bytes.
    Q_UNUSED(path);
#endif
    return id;
}
