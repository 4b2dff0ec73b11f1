#include "ProfileFile.h"

#include "AtomicFile.h"
#include "Cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

// Line ends are shared, not copied per line: a large file has many lines.
const QByteArray crlf = QByteArrayLiteral("\r\n");
const QByteArray lf = QByteArrayLiteral("\n");
const QByteArray cr = QByteArrayLiteral("\r");
const QByteArray crcrlf = QByteArrayLiteral("\r\r\n");
const QByteArray utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLeadByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

QByteArray trimmed(const QByteArray &s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && isBlank(s.at(from)))
        ++from;
    while (to > from && isBlank(s.at(to - 1)))
        --to;
    return s.mid(from, to - from);
}

QByteArray withoutLeadingBlanks(const QByteArray &s)
{
    qsizetype from = 0;
    while (from < s.size() && isBlank(s.at(from)))
        ++from;
    return s.mid(from);
}

bool isBlankLine(const QByteArray &line)
{
    for (const char c : line)
        if (!isBlank(c))
            return false;
    return true;
}

// Names compare without regard to the case of ASCII letters. The second byte
// of a double-byte character is never folded: ア (83 41) is not ヂ (83 61).
QByteArray folded(const QByteArray &name)
{
    // Most names are written by the program in lower case: no copy then.
    bool plain = name.isEmpty() || (!isBlank(name.front()) && !isBlank(name.back()));
    for (qsizetype i = 0; plain && i < name.size(); ++i) {
        const char c = name.at(i);
        plain = (c < 'A' || c > 'Z') && !isLeadByte(c);
    }
    if (plain)
        return name;
    QByteArray out = trimmed(name);
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char c = out.at(i);
        if (isLeadByte(c) && i + 1 < out.size())
            ++i;
        else if (c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// One pair of enclosing quotes, as the platform's reader removes it.
QByteArray unquoted(const QByteArray &s)
{
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.mid(1, s.size() - 2);
    return s;
}

// The name of a section line: what lies between its '[' and its last ']' that
// is not the second byte of a double-byte character.
std::optional<QByteArray> sectionName(const QByteArray &line)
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
    return trimmed(line.mid(open + 1, close - open - 1));
}

// The name a line stands for when a write looks for its key: the part before
// the first '=', or the whole line when it has none.
QByteArray lineName(const QByteArray &line)
{
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? line : line.left(eq);
}

} // namespace

ProfileFile::ProfileFile(QString path) : m_path(std::move(path))
{
    m_sections.append(Section{});
}

bool ProfileFile::load()
{
    m_sections = {Section{}};
    m_sectionIndex.clear();
    m_lastSection = m_lastLine = -1;
    m_utf8 = false;
    m_modified = false;
    m_loaded = false;
    QFile file(m_path);
    if (!file.exists()) {
        m_loaded = true;
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    if (content.startsWith(utf8Bom)) {
        m_utf8 = true;
        content.remove(0, utf8Bom.size());
    }
    parse(content);
    m_loaded = true;
    return true;
}

QByteArray ProfileFile::toFile(const QByteArray &cp932) const
{
    return m_utf8 ? Cp932::decode(cp932).toUtf8() : cp932;
}

QByteArray ProfileFile::fromFile(const QByteArray &stored) const
{
    if (!m_utf8)
        return stored;
    bool ok = false;
    QByteArray out = Cp932::encode(QString::fromUtf8(stored), &ok);
    return ok ? out : stored;
}

void ProfileFile::parse(const QByteArray &content)
{
    const char *p = content.constData();
    const qsizetype n = content.size();
    qsizetype start = 0;
    auto addLine = [this](QByteArray text, QByteArray end) {
        const auto name = sectionName(fromFile(text));
        if (name)
            m_sections.append(Section{});
        m_sections.last().lines.append(Line{std::move(text), std::move(end)});
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QByteArray *end = nullptr;
        if (p[i] == '\n')
            end = &lf;
        else if (p[i] == '\r') {
            if (i + 1 < n && p[i + 1] == '\n')
                end = &crlf;
            else if (i + 2 < n && p[i + 1] == '\r' && p[i + 2] == '\n')
                end = &crcrlf;
            else
                end = &cr;
        }
        if (!end)
            continue;
        addLine(content.mid(start, i - start), *end);
        i += end->size() - 1;
        start = i + 1;
    }
    if (start < n)
        addLine(content.mid(start), QByteArray());
    for (Section &section : m_sections)
        indexKeys(section);
    indexSections();
}

void ProfileFile::indexKeys(Section &section) const
{
    section.keys.clear();
    section.bare.clear();
    section.repeatsKeys = false;
    // The first line of a named section is its section line.
    const qsizetype first = (&section == &m_sections.first()) ? 0 : 1;
    for (qsizetype i = section.lines.size() - 1; i >= first; --i) {
        const QByteArray text = fromFile(section.lines.at(i).text);
        // Going backwards, so the first line of a name wins.
        if (text.contains('=')) {
            const QByteArray name = folded(lineName(text));
            section.repeatsKeys = section.repeatsKeys || section.keys.contains(name);
            section.keys.insert(name, i);
        } else if (!isBlankLine(text))
            section.bare.insert(folded(text), i);
    }
}

void ProfileFile::indexSections()
{
    m_sectionIndex.clear();
    for (qsizetype s = m_sections.size() - 1; s >= 1; --s)
        m_sectionIndex.insert(folded(*sectionName(fromFile(m_sections.at(s).lines.first().text))), s);
}

qsizetype ProfileFile::keyLine(qsizetype section, const QByteArray &foldedKey) const
{
    const Section &sec = m_sections.at(section);
    if (!m_utf8 && !sec.repeatsKeys && section == m_lastSection && m_lastLine + 1 < sec.lines.size()) {
        // A line that starts with the name exactly as asked for, then '=',
        // is that key's only line.
        const QByteArray &next = sec.lines.at(m_lastLine + 1).text;
        if (next.size() > foldedKey.size() && next.at(foldedKey.size()) == '=' && next.startsWith(foldedKey))
            return m_lastLine = m_lastLine + 1;
    }
    const qsizetype at = sec.keys.value(foldedKey, -1);
    if (at >= 0) {
        m_lastSection = section;
        m_lastLine = at;
    }
    return at;
}

const ProfileFile::Line *ProfileFile::findLine(const QByteArray &section, const QByteArray &key) const
{
    const auto s = m_sectionIndex.constFind(folded(section));
    if (s == m_sectionIndex.constEnd())
        return nullptr;
    const qsizetype at = keyLine(*s, folded(key));
    return at < 0 ? nullptr : &m_sections.at(*s).lines.at(at);
}

std::optional<QByteArray> ProfileFile::storedValue(const QByteArray &section, const QByteArray &key) const
{
    const Line *line = findLine(section, key);
    if (!line)
        return std::nullopt;
    const QByteArray text = fromFile(line->text);
    return text.mid(text.indexOf('=') + 1);
}

QByteArray ProfileFile::value(const QByteArray &section, const QByteArray &key,
                              const QByteArray &defaultValue) const
{
    if (const auto stored = storedValue(section, key))
        return Cp932::canonical(unquoted(trimmed(*stored)));
    // The default loses its trailing spaces, but never its first character.
    qsizetype end = defaultValue.size();
    while (end > 1 && defaultValue.at(end - 1) == ' ')
        --end;
    return unquoted(defaultValue.left(end));
}

bool ProfileFile::contains(const QByteArray &section, const QByteArray &key) const
{
    return findLine(section, key) != nullptr;
}

void ProfileFile::setValue(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    write(section, key, withoutLeadingBlanks(value));
    if (value.contains('\r') || value.contains('\n')) {
        // The platform stores such a value raw, and its second part becomes
        // a line of its own.
        const QByteArray all = content();
        m_sections = {Section{}};
        m_lastSection = m_lastLine = -1;
        parse(all);
    }
}

void ProfileFile::write(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    const auto s = m_sectionIndex.constFind(folded(section));
    if (s == m_sectionIndex.constEnd()) {
        addSection(section, key, value);
        return;
    }
    Section &sec = m_sections[*s];
    const QByteArray name = folded(key);
    // A line without '=' of that name is taken over, as the platform does.
    qsizetype at = keyLine(*s, name);
    if (const qsizetype bare = sec.bare.value(name, -1); bare >= 0 && (at < 0 || bare < at)) {
        // The line without '=' becomes the first of two lines of that key.
        sec.repeatsKeys = sec.repeatsKeys || at >= 0;
        at = bare;
        sec.bare.remove(name);
    }
    if (at >= 0) {
        Line &line = sec.lines[at];
        const QByteArray text = fromFile(line.text);
        const qsizetype eq = text.indexOf('=');
        if (eq >= 0 && trimmed(text.mid(eq + 1)) == value)
            return; // nothing changes: the line keeps its form
        line.text = toFile(trimmed(lineName(text)) + '=' + value);
        line.end = crlf;
        sec.keys.insert(name, at);
        m_modified = true;
        return;
    }
    // A new key goes after the section's last non-blank line, before the
    // blank lines that close it.
    qsizetype last = sec.lines.size() - 1;
    // Blanks are the same bytes in either code the file may use.
    while (last > 0 && isBlankLine(sec.lines.at(last).text))
        --last;
    if (sec.lines.at(last).end.isEmpty())
        sec.lines[last].end = crlf;
    Line line{toFile(withoutLeadingBlanks(key) + '=' + value), crlf};
    if (last + 1 == sec.lines.size())
        sec.lines.append(std::move(line));
    else
        sec.lines.insert(last + 1, std::move(line));
    // Only blank lines moved, and they are not in the index.
    sec.keys.insert(name, last + 1);
    m_modified = true;
}

void ProfileFile::addSection(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    for (auto s = m_sections.rbegin(); s != m_sections.rend(); ++s) {
        if (!s->lines.isEmpty()) {
            if (s->lines.last().end.isEmpty())
                s->lines.last().end = crlf;
            break;
        }
    }
    Section sec;
    sec.lines.append(Line{toFile('[' + withoutLeadingBlanks(section) + ']'), crlf});
    sec.lines.append(Line{toFile(withoutLeadingBlanks(key) + '=' + value), crlf});
    sec.keys.insert(folded(key), 1);
    m_sectionIndex.insert(folded(section), m_sections.size());
    m_sections.append(std::move(sec));
    m_modified = true;
}

void ProfileFile::removeKey(const QByteArray &section, const QByteArray &key)
{
    const auto s = m_sectionIndex.constFind(folded(section));
    if (s == m_sectionIndex.constEnd())
        return;
    Section &sec = m_sections[*s];
    const auto k = sec.keys.constFind(folded(key));
    if (k == sec.keys.constEnd())
        return;
    sec.lines.removeAt(*k);
    m_lastSection = m_lastLine = -1;
    indexKeys(sec);
    m_modified = true;
}

void ProfileFile::removeSection(const QByteArray &section)
{
    const auto s = m_sectionIndex.constFind(folded(section));
    if (s == m_sectionIndex.constEnd())
        return;
    m_sections.removeAt(*s);
    m_lastSection = m_lastLine = -1;
    indexSections();
    m_modified = true;
}

QString ProfileFile::text(const QString &section, const QString &key, const QString &defaultValue) const
{
    return text(Cp932::encode(section), Cp932::encode(key), defaultValue);
}

QString ProfileFile::text(const QByteArray &section, const QByteArray &key, const QString &defaultValue) const
{
    if (const auto stored = storedValue(section, key))
        return Cp932::decode(unquoted(trimmed(*stored)));
    return defaultValue;
}

bool ProfileFile::setText(const QString &section, const QString &key, const QString &value)
{
    return setText(Cp932::encode(section), Cp932::encode(key), value);
}

bool ProfileFile::setText(const QByteArray &section, const QByteArray &key, const QString &value)
{
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        return false;
    bool ok = false;
    const QByteArray bytes = Cp932::encode(value, &ok);
    if (!ok)
        return false;
    write(section, key, protect(bytes));
    return true;
}

QString ProfileFile::cannotWrite(const QString &path)
{
    return QStringLiteral("%1 に書き込めません")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

QByteArray ProfileFile::protect(const QByteArray &value)
{
    const bool blankAtEnds = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
    if (blankAtEnds || unquoted(value) != value)
        return '"' + value + '"';
    return value;
}

QByteArray ProfileFile::content() const
{
    QByteArray out;
    qsizetype size = 0;
    for (const Section &s : m_sections)
        for (const Line &l : s.lines)
            size += l.text.size() + l.end.size();
    out.reserve(size);
    for (const Section &s : m_sections)
        for (const Line &l : s.lines)
            out.append(l.text).append(l.end);
    return out;
}

QByteArray ProfileFile::bytes() const
{
    const QByteArray body = content();
    // A file that held only its mark keeps it; an empty document is no file.
    return m_utf8 ? utf8Bom + body : body;
}

bool ProfileFile::save(QString *errorString)
{
    if (!m_modified)
        return true;
    const QString error = writeAtomically();
    if (!error.isEmpty()) {
        if (errorString)
            *errorString = error;
        return false;
    }
    m_modified = false;
    return true;
}

QString ProfileFile::writeAtomically() const
{
    // A file we could not read is never replaced by what we made of it.
    if (!m_loaded || AtomicFile::write(m_path, bytes()) != AtomicFile::Outcome::Written)
        return cannotWrite(m_path);
    return QString();
}
