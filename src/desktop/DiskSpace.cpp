#include "DiskSpace.h"

#include <QFile>

#include <filesystem>
#include <limits>
#include <system_error>

namespace {

qint64 bytes(std::uintmax_t count)
{
    // The platform's "unknown" is all bits set.
    if (count == static_cast<std::uintmax_t>(-1) ||
        count > std::uintmax_t(std::numeric_limits<qint64>::max()))
        return -1;
    return static_cast<qint64>(count);
}

} // namespace

// One statvfs call: this runs every second, and QStorageInfo would read the
// whole mount table each time as well.
DiskSpace diskSpaceOf(const QString &path)
{
    std::error_code error;
    const std::filesystem::space_info info =
        std::filesystem::space(QFile::encodeName(path).toStdString(), error);
    if (error)
        return {};
    return {bytes(info.available), bytes(info.capacity)};
}

DiskSpace currentDirectorySpace()
{
    return diskSpaceOf(QStringLiteral("."));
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
