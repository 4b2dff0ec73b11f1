// A figure of this process from /proc/self/status, in kB: VmRSS the resident
// size now, VmHWM its peak for this process image (getrusage() would report
// the parent's peak too, which survives the exec). -1 where there is none.
#pragma once

#include <QByteArray>
#include <QFile>

namespace ProcStatus {

inline long kb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace ProcStatus
