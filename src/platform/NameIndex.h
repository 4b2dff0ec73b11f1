#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <vector>

// Folded names to line indices: one flat table probed in place, since a
// record has tens of thousands. A slot holds only the hash of a name and
// its line, so the table stays small enough for the caches; the name
// itself is read from the line, through isNamed(line), when the hashes
// agree.
class NameIndex
{
public:
    // The hash a name is filed under: eight bytes at a time, since a
    // record's names are about that long and each is hashed once when
    // written and once when read.
    static quint32 hash(QByteArrayView name);

    // The line of the name; -1 when it is missing.
    template <typename IsNamed> qsizetype value(quint32 hash, const IsNamed &isNamed) const;
    // Replaces the line of a name already there, and then returns true.
    template <typename IsNamed> bool insert(quint32 hash, qsizetype line, const IsNamed &isNamed);
    template <typename IsNamed> void remove(quint32 hash, const IsNamed &isNamed);
    // Asks for the slot a hash starts at, ahead of its insert.
    void prefetch(quint32 hash) const;
    // True when the table is too large for the caches to hold.
    bool isLarge() const { return m_slots.size() * sizeof(Slot) > 256 * 1024; }
    qsizetype size() const { return m_used; }
    void reserve(qsizetype names);
    void clear();

private:
    struct Slot
    {
        quint32 hash = 0;
        qint32 line = -1; // -1 empty, -2 removed
    };
    template <typename IsNamed> size_t find(quint32 hash, const IsNamed &isNamed) const;
    std::vector<Slot> m_slots; // a power of two, at most half full
    qsizetype m_used = 0;
};

template <typename IsNamed> size_t NameIndex::find(quint32 hash, const IsNamed &isNamed) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (slot.line == -1 || (slot.hash == hash && slot.line >= 0 && isNamed(slot.line)))
            return i;
    }
}

template <typename IsNamed> qsizetype NameIndex::value(quint32 hash, const IsNamed &isNamed) const
{
    if (m_used == 0)
        return -1;
    return std::max<qsizetype>(m_slots[find(hash, isNamed)].line, -1);
}

template <typename IsNamed> bool NameIndex::insert(quint32 hash, qsizetype line, const IsNamed &isNamed)
{
    if ((m_used + 1) * 2 > static_cast<qsizetype>(m_slots.size()))
        reserve(std::max<qsizetype>(m_used + 1, 8) * 2);
    Slot &slot = m_slots[find(hash, isNamed)];
    const bool replaced = slot.line >= 0;
    if (!replaced)
        ++m_used;
    slot = Slot{hash, static_cast<qint32>(line)};
    return replaced;
}

template <typename IsNamed> void NameIndex::remove(quint32 hash, const IsNamed &isNamed)
{
    if (m_used == 0)
        return;
    Slot &slot = m_slots[find(hash, isNamed)];
    if (slot.line >= 0)
        slot.line = -2; // still counted: probes go past it
}
