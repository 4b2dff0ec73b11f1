// Reading a document: the bytes cut into lines and sections, and the names
// of each section filed in its indices.
#include "ProfileFile.h"

#include "ProfileText.h"

#include <cstring>
#include <limits>

using namespace ProfileText;

bool ProfileFile::parse(QByteArrayView content)
{
    const char *p = content.data();
    const qsizetype n = content.size();
    constexpr qsizetype maxLine = std::numeric_limits<quint32>::max();
    QByteArray scratch;
    qsizetype runFrom = -1; // start of the blank lines not yet added
    auto addRun = [&](qsizetype to) {
        if (runFrom >= 0 && to > runFrom)
            m_sections.last().lines.append(
                Line{p + runFrom, static_cast<quint32>(to - runFrom), noEnd, true});
        runFrom = -1;
    };
    // Adds the line from..to with its end; false when it is too long to hold.
    auto addLine = [&](qsizetype from, qsizetype to, quint8 end) {
        const QByteArrayView text(p + from, to - from);
        if (isBlankLine(text)) {
            if (runFrom >= 0 && to + lineEnds[end].size() - runFrom > maxLine)
                addRun(from);
            if (runFrom < 0)
                runFrom = from;
            return text.size() <= maxLine;
        }
        addRun(from);
        if (text.size() > maxLine || m_sections.last().lines.size() >= std::numeric_limits<qint32>::max())
            return false;
        if (sectionName(fromFile(text, scratch)))
            m_sections.append(Section{});
        m_sections.last().lines.append(Line{text.data(), static_cast<quint32>(text.size()), end, false});
        return true;
    };
    // The next CR and LF, each looked for again only once passed, so the
    // bytes are scanned once whatever line ends the file uses.
    auto next = [p, n](char c, qsizetype from) {
        // An empty file has no bytes to point at, and memchr takes no null.
        if (from >= n)
            return n;
        const void *at = std::memchr(p + from, c, static_cast<size_t>(n - from));
        return at ? static_cast<const char *>(at) - p : n;
    };
    qsizetype nextCr = next('\r', 0);
    qsizetype nextLf = next('\n', 0);
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (nextCr < i)
            nextCr = next('\r', i);
        if (nextLf < i)
            nextLf = next('\n', i);
        i = std::min(nextCr, nextLf);
        if (i >= n)
            break;
        const quint8 end = endAt(p, i, n);
        if (!addLine(start, i, end))
            return false;
        i += lineEnds[end].size() - 1;
        start = i + 1;
    }
    if (start < n && !addLine(start, n, noEnd))
        return false;
    addRun(n);
    for (Section &section : m_sections)
        indexKeys(section);
    indexSections();
    return true;
}

void ProfileFile::indexKeys(Section &section)
{
    section.keys.clear();
    section.bare.clear();
    section.repeatsKeys = false;
    // The first line of a named section is its section line.
    const qsizetype first = (&section == &m_sections.first()) ? 0 : 1;
    section.lastLine = first - 1;
    section.inOrder = false;
    section.keys.reserve(section.lines.size());
    // A record's table is larger than the caches: the slots of a batch of
    // names are asked for before the batch goes in, in the same order.
    constexpr qsizetype batch = 16;
    struct Pending
    {
        quint32 hash;
        qsizetype line;
    };
    Pending pending[batch];
    qsizetype count = 0;
    auto flush = [&] {
        for (qsizetype k = 0; k < count; ++k) {
            // The name is made again only for a line of the same hash.
            const auto sameName = [&](qint32 other) {
                QByteArray scratch;
                return isNamed(section.lines.at(other),
                               foldedName(section.lines.at(pending[k].line), scratch));
            };
            section.repeatsKeys =
                section.keys.insert(pending[k].hash, pending[k].line, sameName) || section.repeatsKeys;
        }
        count = 0;
    };
    QByteArray scratch;
    for (qsizetype i = section.lines.size() - 1; i >= first; --i) {
        const Line &line = section.lines.at(i);
        // Blanks are the same bytes in either code the file may use.
        if (line.blankRun || isBlankLine(line.text()))
            continue;
        // Going backwards, so the first line of a name wins.
        if (line.text().contains('=')) {
            const quint32 hash = NameIndex::hash(foldedName(line, scratch));
            section.keys.prefetch(hash);
            pending[count++] = Pending{hash, i};
            if (count == batch)
                flush();
        } else {
            // Names without '=' are rare: the batch goes first, keeping the order.
            flush();
            indexLine(section, section.bare, i);
        }
    }
    flush();
}

void ProfileFile::indexSections()
{
    m_sectionIndex.clear();
    m_lastSectionAt = -1;
    QByteArray scratch;
    for (qsizetype s = m_sections.size() - 1; s >= 1; --s)
        m_sectionIndex.insert(
            folded(sectionName(fromFile(m_sections.at(s).lines.first().text(), scratch))->toByteArray()), s);
}
