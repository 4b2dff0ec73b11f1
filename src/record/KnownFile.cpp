#include "KnownFile.h"

#include <QFile>
#include <QHash>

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

KnownFile::Digest KnownFile::digest(const QByteArray &bytes)
{
    // Only changes, not attacks, are to be told, and every save and load
    // takes a digest: two hashes of 64 bits under different seeds, which
    // go over megabytes in about a millisecond where a cryptographic hash
    // takes tens. Nothing outside this run ever sees them.
    const auto hash = [&](size_t seed) {
        return qHashBits(bytes.constData(), size_t(bytes.size()), seed);
    };
    return {hash(0x9e3779b97f4a7c15u), hash(0xc2b2ae3d27d4eb4fu)};
}
