#include "DiskSpace.h"

#include <QDir>
#include <QStorageInfo>

DiskSpace diskSpaceOf(const QString &path)
{
    const QStorageInfo info(path);
    if (!info.isValid() || !info.isReady())
        return {};
    return {info.bytesAvailable(), info.bytesTotal()};
}

DiskSpace currentDirectorySpace()
{
    return diskSpaceOf(QDir::currentPath());
}

QString gigabyteFigure(qint64 bytes)
{
    constexpr quint64 gigabyte = quint64(1) << 30;
    // Whole integers: the quotient's decimal digits are exact, so 0.125 GB
    // rounds up as it reads, which floating point would not promise.
    const quint64 magnitude = bytes < 0 ? 0 - static_cast<quint64>(bytes) : static_cast<quint64>(bytes);
    const quint64 rest = (magnitude % gigabyte) * 100;
    quint64 hundredths = (magnitude / gigabyte) * 100 + rest / gigabyte;
    if ((rest % gigabyte) * 2 >= gigabyte)
        ++hundredths;

    QString text =
        QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    if (bytes < 0)
        text.prepend(QLatin1Char('-'));
    return text.rightJustified(5, QLatin1Char(' '));
}

QString diskCaption(const DiskSpace &space)
{
    return gigabyteFigure(space.freeBytes) + QStringLiteral(" GB / ") + gigabyteFigure(space.totalBytes) +
           QStringLiteral(" GB");
}
