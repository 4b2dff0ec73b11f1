/*
 * Translates an edit of the memo into the matching replacement in the entry's CR LF text. Both
 * ends of the removed range are located from the nearest known place, then the recorded lengths
 * move on. The caller must apply the returned change, since the next call compares the entry's
 * size with the recorded length.
 */
#include "EntryTextSync.h"

#include "LineBreaks.h"

#include <cstdlib>

void EntryTextSync::reset(qsizetype memoLength, qsizetype entryLength)
{
    m_memoLength = memoLength;
    m_entryLength = entryLength;
    m_last = {};
}

EntryTextSync::Place EntryTextSync::find(QStringView entry, qsizetype at) const
{
    // From the nearest of the places known; between two line breaks both
    // texts hold the same characters.
    Place place;
    const Place end{m_memoLength, m_entryLength};
    for (const Place &known : {m_last, end})
        if (std::abs(known.memo - at) < std::abs(place.memo - at))
            place = known;
    while (place.memo < at) {
        const qsizetype cr = entry.indexOf(u'\r', place.entry);
        const qsizetype plain = (cr < 0 ? entry.size() : cr) - place.entry;
        if (at - place.memo <= plain)
            return {at, place.entry + at - place.memo};
        // Steps over one line break, one character in the memo and two in the entry. For
        // "ab\r\ncd" and memo position 4, this moves from 0, 0 to 3, 4, and the next pass returns
        // 4, 5.
        place = {place.memo + plain + 1, cr + 2};
    }
    while (place.memo > at) {
        const qsizetype cr = place.entry > 0 ? entry.lastIndexOf(u'\r', place.entry - 1) : -1;
        const qsizetype plain = place.entry - (cr < 0 ? 0 : cr + 2);
        if (place.memo - at <= plain)
            return {at, place.entry - (place.memo - at)};
        place = {place.memo - plain - 1, cr};
    }
    return place;
}

bool EntryTextSync::change(QStringView entry, qsizetype at, qsizetype removed, const QString &added, Change &out)
{
    if (entry.size() != m_entryLength || at < 0 || removed < 0 || at + removed > m_memoLength)
        return false;
    const Place from = find(entry, at);
    const Place to = find(entry, at + removed);
    if (from.entry < 0 || to.entry > entry.size() || to.entry < from.entry)
        return false;
    out = {from.entry, to.entry - from.entry, LineBreaks::toCrLf(added)};
    m_memoLength += added.size() - removed;
    m_entryLength += out.text.size() - out.length;
    // The next edit while typing usually starts here, which keeps the search short.
    m_last = {at + added.size(), from.entry + out.text.size()};
    return true;
}
