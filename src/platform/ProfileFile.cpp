#include "ProfileFile.h"

#include "AtomicFile.h"
#include "Cp932.h"
#include "NativePath.h"
#include "ProfileText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

using namespace ProfileText;

namespace {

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

} // namespace

void ProfileFile::endLine(Line &line)
{
    // Blank lines hold their own ends; only the last line of a file lacks one.
    const char last = line.size > 0 ? line.data[line.size - 1] : 0;
    const bool ended = line.end != noEnd || (line.blankRun && (last == '\n' || last == '\r'));
    if (!ended)
        line.end = crlf;
}

ProfileFile::ProfileFile(QString path) : m_path(std::move(path))
{
    m_sections.append(Section{});
}

void ProfileFile::clearDocument()
{
    m_sections = {Section{}};
    m_sectionIndex.clear();
    m_lastSectionAt = -1;
    m_pieces.clear();
    m_content.clear();
}

Result ProfileFile::load()
{
    clearDocument();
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
        return Result::cannotRead(QStringLiteral("%1 を読み込めません").arg(nativePath(m_path)));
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
        clearDocument();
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
    return index.value(NameIndex::hash(foldedName),
                       [&](qint32 line) { return isNamed(section.lines.at(line), foldedName); });
}

bool ProfileFile::indexLine(Section &section, NameIndex &index, qsizetype line)
{
    QByteArray scratch;
    const QByteArrayView name = foldedName(section.lines.at(line), scratch);
    return index.insert(NameIndex::hash(name), line,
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
        QByteArray all = content();
        clearDocument();
        m_content = std::move(all);
        // The same lines as before, one of them cut in two: they always fit,
        // and should they not, the document keeps the lines it could read.
        [[maybe_unused]] const bool parsed = parse(m_content);
        Q_ASSERT(parsed);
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
        sec.bare.remove(NameIndex::hash(name),
                        [&](qint32 line) { return isNamed(sec.lines.at(line), name); });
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
        sec.keys.insert(NameIndex::hash(name), last + 1, [](qint32) { return false; });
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

void ProfileFile::removeKeysIf(const QByteArray &section,
                               const std::function<bool(QByteArrayView)> &isRemoved)
{
    const qsizetype s = sectionAt(section);
    if (s < 0)
        return;
    Section &sec = m_sections[s];
    // The first line of a named section is its section line.
    qsizetype kept = s == 0 ? 0 : 1;
    QByteArray scratch;
    for (qsizetype i = kept; i < sec.lines.size(); ++i) {
        const Line line = sec.lines.at(i);
        const bool key = !line.blankRun && line.text().contains('=') && !isBlankLine(line.text());
        if (key && isRemoved(foldedName(line, scratch)))
            continue;
        sec.lines[kept++] = line;
    }
    if (kept == sec.lines.size())
        return;
    sec.lines.resize(kept);
    indexKeys(sec);
    m_modified = true;
}

qsizetype ProfileFile::keyCount(const QByteArray &section) const
{
    const qsizetype s = sectionAt(section);
    return s < 0 ? 0 : m_sections.at(s).keys.size();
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
    sec.keys.prefetch(NameIndex::hash(folded(key, scratch)));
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
    if (Result loaded = file.load(); !loaded)
        return loaded;
    if (Result changed = change(file); !changed)
        return changed;
    return file.save();
}

Result ProfileFile::writeAtomically(const Written &written) const
{
    // A file we could not read is never replaced by what we made of it.
    if (!m_loaded)
        return Result::cannotWrite(cannotWrite(m_path));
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
