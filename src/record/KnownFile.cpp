#include "KnownFile.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <utility>

namespace {

KnownFile::Digest digestOf(const QByteArray &bytes)
{
    KnownFile::Digest digest;
    digest.add(bytes);
    return digest;
}

} // namespace

void KnownFile::Digest::add(QByteArrayView bytes)
{
    m_size += bytes.size();
    // Whole blocks straight from the bytes given; only the rest is copied.
    if (!m_block.isEmpty()) {
        const qsizetype fill = std::min(blockBytes - m_block.size(), bytes.size());
        m_block.append(bytes.first(fill));
        bytes = bytes.sliced(fill);
        if (m_block.size() < blockBytes)
            return;
        hashBlock(m_block);
        m_block.clear();
    }
    for (; bytes.size() >= blockBytes; bytes = bytes.sliced(blockBytes))
        hashBlock(bytes.first(blockBytes));
    m_block.append(bytes);
}

void KnownFile::Digest::hashBlock(QByteArrayView block)
{
    // Only changes, not attacks, are to be told, and every save and load
    // takes a digest: two hashes of 64 bits under different seeds, chained
    // from block to block, which go over megabytes in about a millisecond
    // where a cryptographic hash takes tens. Nothing outside this run ever
    // sees them.
    m_first = qHashBits(block.data(), size_t(block.size()), m_first);
    m_second = qHashBits(block.data(), size_t(block.size()), m_second);
}

std::pair<size_t, size_t> KnownFile::Digest::value() const
{
    Digest last = *this;
    if (!last.m_block.isEmpty())
        last.hashBlock(last.m_block);
    return {last.m_first, last.m_second};
}

KnownFile::KnownFile(QString path, const QByteArray &bytes, const FileIdentity &identity)
    : KnownFile(std::move(path), digestOf(bytes), identity)
{}

KnownFile::KnownFile(QString path, const Digest &bytes, const FileIdentity &identity)
    : m_path(std::move(path)), m_size(bytes.size()), m_digest(bytes.value()), m_identity(identity)
{
    // A file that was read as it changed is no identity of these bytes.
    if (m_identity.size != m_size)
        m_identity = {};
}

KnownFile KnownFile::onDisk(const QString &path)
{
    // Taken before the read: a write after it moves the times.
    const FileIdentity identity = FileIdentity::of(path);
    QFile file(path);
    return KnownFile(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), identity);
}

bool KnownFile::changedElsewhere(const QString &path, const QByteArray &bytesNow) const
{
    if (m_path.isEmpty() || path != m_path || bytesNow.isEmpty())
        return false;
    // Neither replaced nor written since, and long enough ago for the times
    // to show any write: the bytes need no look.
    if (m_identity.isSettled() && FileIdentity::of(path) == m_identity)
        return false;
    // The size settles most changes without going over the bytes.
    return bytesNow.size() != m_size || digestOf(bytesNow).value() != m_digest;
}
