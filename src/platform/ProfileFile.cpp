#include "ProfileFile.h"

#include "AtomicFile.h"
#include "Cp932.h"
#include "NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Line ends by their index in Line::end; the first is none, at the end of
// the file.
constexpr QByteArrayView lineEnds[] = {"", "\r\n", "\n", "\r", "\r\r\n"};
constexpr quint8 noEnd = 0;
constexpr quint8 crlf = 1;
const QByteArray utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
constexpr qsizetype pieceChunk = 64 * 1024;

// True when bytes are well-formed UTF-8 holding at least one character
// beyond ASCII. Stops at the first byte that is not, which for a CP932 file
// is its first non-ASCII character.
bool isUtf8BeyondAscii(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    bool beyond = false;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence and the range of its second byte, which
        // rules out overlong forms, surrogates and code points past U+10FFFF.
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (n - i < length || p[i + 1] < low || p[i + 1] > high)
            return false;
        for (int k = 2; k < length; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        beyond = true;
        i += length;
    }
    return beyond;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr bool isLeadByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

QByteArrayView trimmed(QByteArrayView s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && isBlank(s.at(from)))
        ++from;
    while (to > from && isBlank(s.at(to - 1)))
        --to;
    return s.sliced(from, to - from);
}

QByteArrayView withoutLeadingBlanks(QByteArrayView s)
{
    qsizetype from = 0;
    while (from < s.size() && isBlank(s.at(from)))
        ++from;
    return s.sliced(from);
}

bool isBlankLine(QByteArrayView line)
{
    for (const char c : line)
        if (!isBlank(c))
            return false;
    return true;
}

// Names compare without regard to the case of ASCII letters. The second byte
// of a double-byte character is never folded: ア (83 41) is not ヂ (83 61).
// Most names are written by the program in lower case: they come back as
// they are, and only the others are folded into scratch.
QByteArrayView folded(QByteArrayView name, QByteArray &scratch)
{
    // Upper-case letters and lead bytes, looked up rather than compared.
    static constexpr auto foldsOrLeads = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[c] = (c >= 'A' && c <= 'Z') || isLeadByte(static_cast<char>(c));
        return table;
    }();
    bool plain = name.isEmpty() || (!isBlank(name.front()) && !isBlank(name.back()));
    for (qsizetype i = 0; plain && i < name.size(); ++i)
        plain = !foldsOrLeads[static_cast<unsigned char>(name.at(i))];
    if (plain)
        return name;
    scratch = trimmed(name).toByteArray();
    for (qsizetype i = 0; i < scratch.size(); ++i) {
        const char c = scratch.at(i);
        if (isLeadByte(c) && i + 1 < scratch.size())
            ++i;
        else if (c >= 'A' && c <= 'Z')
            scratch[i] = static_cast<char>(c - 'A' + 'a');
    }
    return scratch;
}

QByteArray folded(const QByteArray &name)
{
    QByteArray scratch;
    const QByteArrayView out = folded(name, scratch);
    return out.data() == name.data() ? name : scratch;
}

// One pair of enclosing quotes, as the platform's reader removes it.
QByteArrayView unquoted(QByteArrayView s)
{
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.sliced(1, s.size() - 2);
    return s;
}

// The name of a section line: what lies between its '[' and its last ']' that
// is not the second byte of a double-byte character.
std::optional<QByteArrayView> sectionName(QByteArrayView line)
{
    qsizetype i = 0;
    while (i < line.size() && isBlank(line.at(i)))
        ++i;
    if (i >= line.size() || line.at(i) != '[')
        return std::nullopt;
    const qsizetype open = i++;
    qsizetype close = -1;
    for (; i < line.size(); ++i) {
        if (isLeadByte(line.at(i)) && i + 1 < line.size())
            ++i;
        else if (line.at(i) == ']')
            close = i;
    }
    if (close < 0)
        return std::nullopt;
    return trimmed(line.sliced(open + 1, close - open - 1));
}

// The name a line stands for when a write looks for its key: the part before
// the first '=', or the whole line when it has none.
QByteArrayView lineName(QByteArrayView line)
{
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? line : line.first(eq);
}

// True when line starts with a folded name exactly, then '=': the line is
// then that name's, as folding it would show.
bool startsWithName(QByteArrayView line, QByteArrayView foldedName)
{
    return line.size() > foldedName.size() && line.at(foldedName.size()) == '=' &&
           line.startsWith(foldedName) && !foldedName.contains('=');
}

quint8 endAt(const char *p, qsizetype i, qsizetype n)
{
    if (p[i] == '\n')
        return 2;
    if (p[i] != '\r')
        return noEnd;
    if (i + 1 < n && p[i + 1] == '\n')
        return crlf;
    if (i + 2 < n && p[i + 1] == '\r' && p[i + 2] == '\n')
        return 4;
    return 3;
}

} // namespace

namespace {

// Eight bytes at a time: a record's names are about that long, and each
// is hashed once when written and once when read.
quint32 nameHash(QByteArrayView name)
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

} // namespace

template <typename IsNamed> size_t ProfileFile::NameIndex::find(quint32 hash, const IsNamed &isNamed) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (slot.line == -1 || (slot.hash == hash && slot.line >= 0 && isNamed(slot.line)))
            return i;
    }
}

template <typename IsNamed>
qsizetype ProfileFile::NameIndex::value(quint32 hash, const IsNamed &isNamed) const
{
    if (m_used == 0)
        return -1;
    return std::max<qsizetype>(m_slots[find(hash, isNamed)].line, -1);
}

template <typename IsNamed>
bool ProfileFile::NameIndex::insert(quint32 hash, qsizetype line, const IsNamed &isNamed)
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

template <typename IsNamed> void ProfileFile::NameIndex::remove(quint32 hash, const IsNamed &isNamed)
{
    if (m_used == 0)
        return;
    Slot &slot = m_slots[find(hash, isNamed)];
    if (slot.line >= 0)
        slot.line = -2; // still counted: probes go past it
}

void ProfileFile::NameIndex::prefetch(quint32 hash) const
{
    if (!m_slots.empty())
        __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
}

void ProfileFile::NameIndex::reserve(qsizetype names)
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

void ProfileFile::NameIndex::clear()
{
    m_slots.clear();
    m_used = 0;
}

void ProfileFile::endLine(Line &line)
{
    // Blank lines hold their own ends; only the last line of a file lacks one.
    const char last = line.size > 0 ? line.data[line.size - 1] : 0;
    const bool ended = line.end != noEnd || (line.blankRun && (last == '\n' || last == '\r'));
    if (!ended)
        line.end = crlf;
}

QByteArrayView ProfileFile::Pieces::keep(QByteArrayView name, QByteArrayView value)
{
    const qsizetype size = name.size() + 1 + value.size();
    char *at = room(size);
    std::memcpy(at, name.data(), static_cast<size_t>(name.size()));
    at[name.size()] = '=';
    if (!value.isEmpty())
        std::memcpy(at + name.size() + 1, value.data(), static_cast<size_t>(value.size()));
    return QByteArrayView(at, size);
}

char *ProfileFile::Pieces::room(qsizetype bytes)
{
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

QByteArrayView ProfileFile::Pieces::keep(QByteArrayView bytes)
{
    char *at = room(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(at, bytes.data(), static_cast<size_t>(bytes.size()));
    return QByteArrayView(at, bytes.size());
}

void ProfileFile::Pieces::clear()
{
    m_chunks.clear();
    m_free = nullptr;
    m_left = 0;
}

ProfileFile::ProfileFile(QString path) : m_path(std::move(path))
{
    m_sections.append(Section{});
}

Result ProfileFile::load()
{
    m_sections = {Section{}};
    m_sectionIndex.clear();
    m_lastSectionAt = -1;
    m_pieces.clear();
    m_content.clear();
    m_read.clear();
    m_utf8 = false;
    m_bom = false;
    m_modified = false;
    m_loaded = false;
    QFile file(m_path);
    if (!file.exists()) {
        m_loaded = true;
        return Result::success();
    }
    const auto unreadable = [this] {
        return Result::failure(QStringLiteral("%1 を読み込めません").arg(nativePath(m_path)));
    };
    if (!file.open(QIODevice::ReadOnly))
        return unreadable();
    m_content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return unreadable();
    m_read = m_content;
    QByteArrayView content = m_content;
    if (content.startsWith(utf8Bom)) {
        m_utf8 = true;
        m_bom = true;
        content = content.sliced(utf8Bom.size());
    } else if (isUtf8BeyondAscii(content) && !Cp932::isValid(content)) {
        // Converted to UTF-8 elsewhere: read as such, and the next save
        // writes the file in CP932 whole, never some lines of each. A
        // character CP932 lacks keeps the file in UTF-8 instead.
        bool ok = false;
        QByteArray converted = Cp932::encode(QString::fromUtf8(content), &ok);
        if (ok) {
            m_content = std::move(converted);
            content = m_content;
            m_modified = true;
        } else {
            m_utf8 = true;
        }
    }
    if (!parse(content)) {
        m_sections = {Section{}};
        m_sectionIndex.clear();
        m_lastSectionAt = -1;
        m_content.clear();
        m_read.clear();
        return unreadable();
    }
    m_loaded = true;
    return Result::success();
}

QByteArray ProfileFile::toFile(const QByteArray &cp932) const
{
    return m_utf8 ? Cp932::decode(cp932).toUtf8() : cp932;
}

QByteArrayView ProfileFile::fromFile(QByteArrayView stored, QByteArray &scratch) const
{
    if (!m_utf8)
        return stored;
    bool ok = false;
    QByteArray out = Cp932::encode(QString::fromUtf8(stored), &ok);
    if (!ok)
        return stored;
    scratch = std::move(out);
    return scratch;
}

QByteArrayView ProfileFile::foldedName(const Line &line, QByteArray &scratch) const
{
    if (!m_utf8)
        return folded(lineName(line.text()), scratch);
    QByteArray converted;
    QByteArray foldScratch;
    scratch = folded(lineName(fromFile(line.text(), converted)), foldScratch).toByteArray();
    return scratch;
}

bool ProfileFile::isNamed(const Line &line, QByteArrayView foldedName) const
{
    if (!m_utf8 && startsWithName(line.text(), foldedName))
        return true;
    QByteArray scratch;
    return this->foldedName(line, scratch) == foldedName;
}

qsizetype ProfileFile::lineNamed(const Section &section, const NameIndex &index,
                                 QByteArrayView foldedName) const
{
    return index.value(nameHash(foldedName),
                       [&](qint32 line) { return isNamed(section.lines.at(line), foldedName); });
}

bool ProfileFile::indexLine(Section &section, NameIndex &index, qsizetype line)
{
    QByteArray scratch;
    const QByteArrayView name = foldedName(section.lines.at(line), scratch);
    return index.insert(nameHash(name), line,
                        [&](qint32 other) { return isNamed(section.lines.at(other), name); });
}

ProfileFile::Line ProfileFile::keptLine(QByteArrayView text, quint8 end)
{
    const QByteArrayView kept = m_pieces.keep(text);
    return Line{kept.data(), static_cast<quint32>(kept.size()), end, false};
}

ProfileFile::Line ProfileFile::writtenLine(QByteArrayView name, QByteArrayView value)
{
    if (m_utf8)
        return keptLine(toFile(name.toByteArray() + '=' + value.toByteArray()), crlf);
    const QByteArrayView kept = m_pieces.keep(name, value);
    return Line{kept.data(), static_cast<quint32>(kept.size()), crlf, false};
}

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
            const quint32 hash = nameHash(foldedName(line, scratch));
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

qsizetype ProfileFile::keyLine(qsizetype section, QByteArrayView foldedKey) const
{
    const Section &sec = m_sections.at(section);
    sec.inOrder = false;
    if (!m_utf8 && !sec.repeatsKeys && sec.lastLine + 1 < sec.lines.size()) {
        // A line that starts with the name exactly as asked for, then '=',
        // is that key's only line.
        const Line &next = sec.lines.at(sec.lastLine + 1);
        sec.inOrder = !next.blankRun && startsWithName(next.text(), foldedKey);
        if (sec.inOrder)
            return ++sec.lastLine;
    }
    const qsizetype at = lineNamed(sec, sec.keys, foldedKey);
    if (at >= 0)
        sec.lastLine = at;
    return at;
}

qsizetype ProfileFile::sectionAt(const QByteArray &section) const
{
    // Records ask for the same section thousands of times in a row.
    if (m_lastSectionAt >= 0 && section == m_lastSectionName)
        return m_lastSectionAt;
    const qsizetype at = m_sectionIndex.value(folded(section), -1);
    if (at >= 0) {
        m_lastSectionName = section;
        m_lastSectionAt = at;
    }
    return at;
}

const ProfileFile::Line *ProfileFile::findLine(const QByteArray &section, const QByteArray &key) const
{
    const qsizetype s = sectionAt(section);
    if (s < 0)
        return nullptr;
    QByteArray scratch;
    const qsizetype at = keyLine(s, folded(key, scratch));
    return at < 0 ? nullptr : &m_sections.at(s).lines.at(at);
}

std::optional<QByteArrayView> ProfileFile::storedValue(const QByteArray &section, const QByteArray &key,
                                                       QByteArray &scratch) const
{
    const Line *line = findLine(section, key);
    if (!line)
        return std::nullopt;
    const QByteArrayView text = fromFile(line->text(), scratch);
    return unquoted(trimmed(text.sliced(text.indexOf('=') + 1)));
}

QByteArray ProfileFile::value(const QByteArray &section, const QByteArray &key,
                              const QByteArray &defaultValue) const
{
    QByteArray scratch;
    if (const auto stored = storedValue(section, key, scratch))
        return Cp932::canonical(stored->toByteArray());
    // The default loses its trailing spaces, but never its first character.
    qsizetype end = defaultValue.size();
    while (end > 1 && defaultValue.at(end - 1) == ' ')
        --end;
    return unquoted(QByteArrayView(defaultValue).first(end)).toByteArray();
}

bool ProfileFile::contains(const QByteArray &section, const QByteArray &key) const
{
    return findLine(section, key) != nullptr;
}

void ProfileFile::setValue(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    write(section, key, withoutLeadingBlanks(value).toByteArray());
    if (value.contains('\r') || value.contains('\n')) {
        // The platform stores such a value raw, and its second part becomes
        // a line of its own.
        const bool utf8 = m_utf8;
        QByteArray all = content();
        m_sections = {Section{}};
        m_sectionIndex.clear();
        m_lastSectionAt = -1;
        m_pieces.clear();
        m_content = std::move(all);
        m_utf8 = utf8;
        parse(m_content);
    }
}

void ProfileFile::write(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    const qsizetype s = sectionAt(section);
    if (s < 0) {
        addSection(section, key, value);
        return;
    }
    Section &sec = m_sections[s];
    QByteArray scratch;
    const QByteArrayView name = folded(key, scratch);
    // A line without '=' of that name is taken over, as the platform does.
    qsizetype at = keyLine(s, name);
    if (const qsizetype bare = lineNamed(sec, sec.bare, name); bare >= 0 && (at < 0 || bare < at)) {
        // The line without '=' becomes the first of two lines of that key.
        sec.repeatsKeys = sec.repeatsKeys || at >= 0;
        at = bare;
        sec.bare.remove(nameHash(name), [&](qint32 line) { return isNamed(sec.lines.at(line), name); });
    }
    if (at >= 0) {
        Line &line = sec.lines[at];
        QByteArray textScratch;
        const QByteArrayView text = fromFile(line.text(), textScratch);
        const qsizetype eq = text.indexOf('=');
        if (eq >= 0 && trimmed(text.sliced(eq + 1)) == value)
            return; // nothing changes: the line keeps its form
        line = writtenLine(trimmed(lineName(text)), value);
        indexLine(sec, sec.keys, at);
        m_modified = true;
        return;
    }
    // A new key goes after the section's last non-blank line, before the
    // blank lines that close it.
    qsizetype last = sec.lines.size() - 1;
    // Blanks are the same bytes in either code the file may use.
    while (last > 0 && (sec.lines.at(last).blankRun || isBlankLine(sec.lines.at(last).text())))
        --last;
    endLine(sec.lines[last]);
    const Line line = writtenLine(withoutLeadingBlanks(key), value);
    if (last + 1 == sec.lines.size())
        sec.lines.append(line);
    else
        sec.lines.insert(last + 1, line);
    // Only blank lines moved, and they are not in the index. The line is
    // named by the key, unless the key holds an '=' or went through UTF-8.
    if (m_utf8 || name.contains('='))
        indexLine(sec, sec.keys, last + 1);
    else
        sec.keys.insert(nameHash(name), last + 1, [](qint32) { return false; });
    m_modified = true;
}

void ProfileFile::addSection(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    for (auto s = m_sections.rbegin(); s != m_sections.rend(); ++s) {
        if (!s->lines.isEmpty()) {
            endLine(s->lines.last());
            break;
        }
    }
    Section sec;
    sec.lines.append(keptLine(toFile('[' + withoutLeadingBlanks(section).toByteArray() + ']'), crlf));
    sec.lines.append(writtenLine(withoutLeadingBlanks(key), value));
    sec.lastLine = 0;
    indexLine(sec, sec.keys, 1);
    m_sectionIndex.insert(folded(section), m_sections.size());
    m_sections.append(std::move(sec));
    m_modified = true;
}

void ProfileFile::removeKey(const QByteArray &section, const QByteArray &key)
{
    const qsizetype s = sectionAt(section);
    if (s < 0)
        return;
    Section &sec = m_sections[s];
    QByteArray scratch;
    const qsizetype at = lineNamed(sec, sec.keys, folded(key, scratch));
    if (at < 0)
        return;
    sec.lines.removeAt(at);
    indexKeys(sec);
    m_modified = true;
}

void ProfileFile::removeSection(const QByteArray &section)
{
    const qsizetype s = sectionAt(section);
    if (s < 0)
        return;
    m_sections.removeAt(s);
    indexSections();
    m_modified = true;
}

void ProfileFile::reserve(const QByteArray &section, qsizetype keys)
{
    const qsizetype s = sectionAt(section);
    if (s < 0)
        return;
    Section &sec = m_sections[s];
    // The section line and a few blank or comment lines besides.
    sec.lines.reserve(std::max(sec.lines.size(), keys + 8));
    sec.keys.reserve(keys);
}

void ProfileFile::prefetch(const QByteArray &section, const QByteArray &key) const
{
    // Worth it only where a lookup would wait for memory: a large table,
    // and keys not simply read or written over in file order.
    const qsizetype s = sectionAt(section);
    if (s < 0)
        return;
    const Section &sec = m_sections.at(s);
    if (!sec.keys.isLarge() || sec.inOrder)
        return;
    QByteArray scratch;
    sec.keys.prefetch(nameHash(folded(key, scratch)));
}

QString ProfileFile::text(const QString &section, const QString &key, const QString &defaultValue) const
{
    return text(Cp932::encode(section), Cp932::encode(key), defaultValue);
}

QString ProfileFile::text(const QByteArray &section, const QByteArray &key, const QString &defaultValue) const
{
    QByteArray scratch;
    if (const auto stored = storedValue(section, key, scratch))
        return Cp932::decode(*stored);
    return defaultValue;
}

bool ProfileFile::setText(const QString &section, const QString &key, const QString &value)
{
    return setText(Cp932::encode(section), Cp932::encode(key), value);
}

bool ProfileFile::setText(const QByteArray &section, const QByteArray &key, const QString &value)
{
    bool ok = false;
    const QByteArray bytes = Cp932::encode(value, &ok);
    return ok && setEncodedText(section, key, bytes);
}

bool ProfileFile::setEncodedText(const QByteArray &section, const QByteArray &key, const QByteArray &cp932)
{
    // CR and LF are never the second byte of a double-byte character.
    if (cp932.contains('\r') || cp932.contains('\n'))
        return false;
    write(section, key, protect(cp932));
    return true;
}

QString ProfileFile::cannotWrite(const QString &path)
{
    return QStringLiteral("%1 に書き込めません").arg(nativePath(path));
}

QByteArray ProfileFile::protect(const QByteArray &value)
{
    const bool blankAtEnds = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
    if (blankAtEnds || unquoted(value).size() != value.size())
        return '"' + value + '"';
    return value;
}

QByteArray ProfileFile::content() const
{
    qsizetype size = 0;
    for (const Section &s : m_sections)
        for (const Line &l : s.lines)
            size += l.size + lineEnds[l.end].size();
    QByteArray out(size, Qt::Uninitialized);
    char *at = out.data();
    for (const Section &s : m_sections)
        for (const Line &l : s.lines) {
            if (l.size > 0)
                std::memcpy(at, l.data, l.size);
            at += l.size;
            const QByteArrayView end = lineEnds[l.end];
            std::memcpy(at, end.data(), static_cast<size_t>(end.size()));
            at += end.size();
        }
    return out;
}

QByteArray ProfileFile::bytes() const
{
    const QByteArray body = content();
    // A file that held only its mark keeps it; an empty document is no file.
    return m_bom ? utf8Bom + body : body;
}

Result ProfileFile::save(const Written &written)
{
    if (!m_modified) {
        if (written)
            writeTo([&written](QByteArrayView block) {
                written(block);
                return true;
            });
        return Result::success();
    }
    const Result saved = writeAtomically(written);
    if (saved)
        m_modified = false;
    return saved;
}

Result ProfileFile::update(const QString &path, const std::function<Result(ProfileFile &)> &change)
{
    ProfileFile file(path);
    if (!file.load())
        return Result::failure(cannotWrite(path));
    if (Result changed = change(file); !changed)
        return changed;
    return file.save();
}

Result ProfileFile::writeAtomically(const Written &written) const
{
    // A file we could not read is never replaced by what we made of it.
    if (!m_loaded)
        return Result::failure(cannotWrite(m_path));
    return AtomicFile::write(
        m_path,
        [&](const AtomicFile::Put &put) {
            return writeTo([&](QByteArrayView block) {
                if (written)
                    written(block);
                return put(block);
            });
        },
        AtomicFile::Messages{cannotWrite(m_path), cannotWrite(m_path)});
}

bool ProfileFile::writeTo(const std::function<bool(QByteArrayView)> &put) const
{
    // Lines are gathered into blocks so the file is not written a line at a
    // time; a line longer than a block goes on its own.
    constexpr qsizetype blockBytes = 64 * 1024;
    QByteArray block;
    block.reserve(blockBytes);
    const auto flush = [&] {
        const bool ok = block.isEmpty() || put(block);
        block.resize(0);
        return ok;
    };
    const auto add = [&](QByteArrayView bytes) {
        if (block.size() + bytes.size() > blockBytes && !flush())
            return false;
        if (bytes.size() >= blockBytes)
            return put(bytes);
        block.append(bytes);
        return true;
    };
    if (m_bom && !add(utf8Bom))
        return false;
    for (const Section &section : m_sections)
        for (const Line &line : section.lines)
            if (!add(line.text()) || !add(lineEnds[line.end]))
                return false;
    return flush();
}
