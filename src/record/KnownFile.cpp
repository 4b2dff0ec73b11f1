#include "KnownFile.h"

#include <QCryptographicHash>
#include <QFile>

#include <utility>

KnownFile::KnownFile(QString path, const QByteArray &bytes)
    : m_path(std::move(path)), m_size(bytes.size()), m_digest(digest(bytes))
{}

KnownFile KnownFile::onDisk(const QString &path)
{
    QFile file(path);
    return KnownFile(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}

bool KnownFile::changedElsewhere(const QString &path, const QByteArray &bytesNow) const
{
    if (m_path.isEmpty() || path != m_path || bytesNow.isEmpty())
        return false;
    // The size settles most changes without reading the bytes again.
    return bytesNow.size() != m_size || digest(bytesNow) != m_digest;
}

QByteArray KnownFile::digest(const QByteArray &bytes)
{
    // Fast on records of megabytes; only changes, not attacks, are to be told.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}
