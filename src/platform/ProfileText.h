#pragma once

// The rules of the profile dialect for the bytes of one line: blanks, names,
// quotes, section lines and line ends. Shared by the parser and the document; nothing here knows a file.

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

namespace ProfileText {

// Line ends by their index in Line::end; the first is none, at the end of
// the file.
constexpr QByteArrayView lineEnds[] = {"", "\r\n", "\n", "\r", "\r\r\n"};
constexpr quint8 noEnd = 0;
constexpr quint8 crlf = 1;
inline const QByteArray utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr bool isLeadByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

inline QByteArrayView trimmed(QByteArrayView s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && isBlank(s.at(from)))
        ++from;
    while (to > from && isBlank(s.at(to - 1)))
        --to;
    return s.sliced(from, to - from);
}

inline QByteArrayView withoutLeadingBlanks(QByteArrayView s)
{
    qsizetype from = 0;
    while (from < s.size() && isBlank(s.at(from)))
        ++from;
    return s.sliced(from);
}

inline bool isBlankLine(QByteArrayView line)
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
inline QByteArrayView folded(QByteArrayView name, QByteArray &scratch)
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

inline QByteArray folded(const QByteArray &name)
{
    QByteArray scratch;
    const QByteArrayView out = folded(name, scratch);
    return out.data() == name.data() ? name : scratch;
}

// One pair of enclosing quotes, as the platform's reader removes it.
inline QByteArrayView unquoted(QByteArrayView s)
{
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.sliced(1, s.size() - 2);
    return s;
}

// The name of a section line: what lies between its '[' and its last ']' that
// is not the second byte of a double-byte character.
inline std::optional<QByteArrayView> sectionName(QByteArrayView line)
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
inline QByteArrayView lineName(QByteArrayView line)
{
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? line : line.first(eq);
}

// True when line starts with a folded name exactly, then '=': the line is
// then that name's, as folding it would show.
inline bool startsWithName(QByteArrayView line, QByteArrayView foldedName)
{
    return line.size() > foldedName.size() && line.at(foldedName.size()) == '=' &&
           line.startsWith(foldedName) && !foldedName.contains('=');
}

inline quint8 endAt(const char *p, qsizetype i, qsizetype n)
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

} // namespace ProfileText
