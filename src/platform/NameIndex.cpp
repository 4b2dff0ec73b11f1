#include "NameIndex.h"

#include <cstring>

namespace {

// Asks the processor for the memory at address ahead of its use, where the
// compiler can say so; elsewhere a hint is simply not given.
inline void prefetchFor(const void *address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

} // namespace

quint32 NameIndex::hash(QByteArrayView name)
{
    constexpr quint64 k = 0xff51afd7ed558ccdull;
    quint64 h = 0x9e3779b97f4a7c15ull ^ static_cast<quint64>(name.size());
    const char *p = name.data();
    qsizetype left = name.size();
    for (; left >= 8; p += 8, left -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * k;
        h ^= h >> 32;
    }
    if (left > 0) {
        quint64 word = 0;
        for (qsizetype i = 0; i < left; ++i)
            word |= static_cast<quint64>(static_cast<unsigned char>(p[i])) << (8 * i);
        h = (h ^ word) * k;
        h ^= h >> 32;
    }
    // The table takes the low bits: every byte must reach them.
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return static_cast<quint32>(h);
}

void NameIndex::prefetch(quint32 hash) const
{
    if (!m_slots.empty())
        prefetchFor(&m_slots[hash & (m_slots.size() - 1)]);
}

void NameIndex::reserve(qsizetype names)
{
    size_t size = 16;
    while (static_cast<qsizetype>(size) < names * 2)
        size *= 2;
    if (size <= m_slots.size())
        return;
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(size, Slot{});
    m_used = 0;
    // Names in a table are all different: each goes to the first free slot.
    const auto none = [](qint32) {
        return false;
    };
    for (const Slot &slot : old) {
        if (slot.line < 0)
            continue;
        m_slots[find(slot.hash, none)] = slot;
        ++m_used;
    }
}

void NameIndex::clear()
{
    m_slots.clear();
    m_used = 0;
}
