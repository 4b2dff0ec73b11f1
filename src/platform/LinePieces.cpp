/*
 * Copies bytes into chunks by moving a free pointer forward, and hands out views that hold as long
 * as some LinePieces still shares the chunk.
 */
#include "LinePieces.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype pieceChunk = 64 * 1024;

} // namespace

QByteArrayView LinePieces::keep(QByteArrayView name, QByteArrayView value)
{
    const qsizetype size = name.size() + 1 + value.size();
    char *at = room(size);
    std::memcpy(at, name.data(), static_cast<size_t>(name.size()));
    at[name.size()] = '=';
    if (!value.isEmpty())
        std::memcpy(at + name.size() + 1, value.data(), static_cast<size_t>(value.size()));
    return QByteArrayView(at, size);
}

char *LinePieces::room(qsizetype bytes)
{
    // The rest of the old chunk is given up: with 100 bytes left, a piece of 150 opens a new chunk
    // of 65536.
    if (bytes > m_left) {
        const qsizetype size = std::max(pieceChunk, bytes);
        m_chunks.push_back(std::make_shared_for_overwrite<char[]>(static_cast<size_t>(size)));
        m_free = m_chunks.back().get();
        m_left = size;
    }
    char *at = m_free;
    m_free += bytes;
    m_left -= bytes;
    return at;
}

QByteArrayView LinePieces::keep(QByteArrayView bytes)
{
    char *at = room(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(at, bytes.data(), static_cast<size_t>(bytes.size()));
    return QByteArrayView(at, bytes.size());
}

void LinePieces::clear()
{
    // Frees only the chunks no copy shares; views into those end here.
    m_chunks.clear();
    m_free = nullptr;
    m_left = 0;
}
