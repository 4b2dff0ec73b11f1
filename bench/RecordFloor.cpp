/*
 * Turns a vector of versions into an INI-style text in code page 932 and parses it back. save
 * builds the whole file in one string, passing the texts through a single Converter and escaping
 * them, then hands the bytes to writeFile. load reads the file whole and walks it line by line,
 * splitting a key such as text3-7 into a word and its indices to find where the value goes. The
 * parser depends on the writer's order: a count line sizes a vector before the lines that fill it.
 * The scratch string handed to the text helpers is a buffer reused from text to text.
 */
#include "RecordFloor.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordFloor {

namespace {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Naming the byte order matches char16_t in memory and keeps iconv from adding or expecting a byte
// order mark.
constexpr const char *utf16 = "UTF-16LE";
#else
constexpr const char *utf16 = "UTF-16BE";
#endif

// Holds one iconv descriptor for a fixed direction, so a save or load opens it once rather than
// for each text.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter() { iconv_close(m_cd); }
    // A copy would close the same descriptor a second time.
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Appends the conversion of size bytes at in to out.
    bool append(const char *in, size_t size, std::string &out, size_t room)
    {
        // An offset, not a pointer, because the resize may move the buffer. The caller must pass
        // room for the longest possible result, as iconv fails when the space runs out.
        const size_t at = out.size();
        out.resize(at + room);
        char *src = const_cast<char *>(in);
        char *dst = out.data() + at;
        size_t dstLeft = room;
        const bool ok = iconv(m_cd, &src, &size, &dst, &dstLeft) != static_cast<size_t>(-1);
        // Cuts the string back to what iconv produced: "abc" with room 6 leaves 3 bytes unused, so
        // 3 stay. After a failure the part converted so far remains in out.
        out.resize(at + room - dstLeft);
        return ok;
    }

private:
    iconv_t m_cd;
};

void appendNumber(std::string &out, long n)
{
    // A 64-bit long takes at most 20 characters with its sign, so to_chars cannot run out of
    // space.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

void appendDay(std::string &out, Day day)
{
    // Ten characters and the terminating null; this fits years of up to four digits.
    char text[11];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", day.y, day.m, day.d);
    out.append(text, 10);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The value as the program stores it: line breaks as %N%, quoted when the
// reader would otherwise change it.
bool appendText(Converter &cp932, const std::u16string &text, std::string &out, std::string &scratch)
{
    scratch.clear();
    // A UTF-16 unit becomes at most two bytes in code page 932, hence twice the unit count as
    // room.
    if (!cp932.append(reinterpret_cast<const char *>(text.data()), text.size() * 2, scratch, text.size() * 2))
        return false;
    const size_t n = scratch.size();
    // load strips one matching pair of quotes, so a text that already has such a pair gets another
    // around it: "a" is written as ""a"" and comes back as "a". A lone quote character needs none,
    // since load wants at least two characters.
    const bool quote = n > 0 && (isBlank(scratch.front()) || isBlank(scratch.back()) ||
                                 (n >= 2 && (scratch.front() == '"' || scratch.front() == '\'') &&
                                  scratch.back() == scratch.front()));
    if (quote)
        out.push_back('"');
    // CR and LF are never the second byte of a double-byte character.
    for (size_t i = 0; i < n; ++i) {
        const char c = scratch[i];
        if (c == '\r' || c == '\n') {
            out.append("%N%");
            // CR LF counts as one break. A lone CR or LF also becomes %N%, and so is read back as
            // CR LF.
            if (c == '\r' && i + 1 < n && scratch[i + 1] == '\n')
                ++i;
        } else
            out.push_back(c);
    }
    if (quote)
        out.push_back('"');
    return true;
}

void appendKey(std::string &out, const char *word, size_t i)
{
    out.append(word);
    appendNumber(out, static_cast<long>(i));
}

void appendKey(std::string &out, const char *word, size_t i, size_t j)
{
    appendKey(out, word, i);
    out.push_back('-');
    appendNumber(out, static_cast<long>(j));
}

bool writeFile(const std::string &path, const std::string &bytes)
{
    const std::string temp = path + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // The data must be on the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fdatasync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when the write
    // failed. Returning here leaves the old file in place.
    if (::close(fd) != 0 || !written)
        return false;
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

// Reads a decimal number at s, moving s past it.
long readNumber(const char *&s, const char *end)
{
    long n = 0;
    // With no digit at s the result is 0 and s does not move.
    while (s < end && *s >= '0' && *s <= '9')
        n = n * 10 + (*s++ - '0');
    return n;
}

Day readDay(const char *s, const char *end)
{
    Day day;
    day.y = static_cast<int>(readNumber(s, end));
    // Steps over one separator, whichever character it is. Parts missing at the end become 0.
    if (s < end)
        ++s;
    day.m = static_cast<int>(readNumber(s, end));
    if (s < end)
        ++s;
    day.d = static_cast<int>(readNumber(s, end));
    return day;
}

bool readText(Converter &utf, const char *s, const char *end, std::u16string &text, std::string &scratch)
{
    scratch.clear();
    for (const char *p = s; p < end; ++p) {
        // '%' is never the second byte of a double-byte character, so this bytewise search cannot
        // match inside one.
        if (*p == '%' && end - p >= 3 && p[1] == 'N' && p[2] == '%') {
            scratch.append("\r\n");
            p += 2;
        } else
            scratch.push_back(*p);
    }
    std::string units;
    // Each byte yields at most one UTF-16 unit, so two bytes of room per input byte are enough.
    if (!utf.append(scratch.data(), scratch.size(), units, scratch.size() * 2))
        return false;
    text.assign(reinterpret_cast<const char16_t *>(units.data()), units.size() / 2);
    return true;
}

} // namespace

bool save(const std::vector<Version> &versions, const std::string &path)
{
    Converter cp932("CP932", utf16);
    std::string out;
    out.reserve(1024 * 1024);
    std::string scratch;
    bool ok = true;
    out.append("[version]\r\ncount=");
    appendNumber(out, static_cast<long>(versions.size()));
    out.append("\r\n");
    for (size_t i = 0; i < versions.size(); ++i) {
        appendKey(out, "name", i);
        out.push_back('=');
        // appendText stands left of && so that it still runs after an earlier failure, while ok
        // stays false.
        ok = appendText(cp932, versions[i].name, out, scratch) && ok;
        out.append("\r\n");
        appendKey(out, "date", i);
        out.push_back('=');
        appendDay(out, versions[i].date);
        out.append("\r\n");
    }
    out.append("[debug]\r\n");
    // All entry counts go out before the first text, because load drops entries whose index is
    // beyond the current size.
    for (size_t i = 0; i < versions.size(); ++i) {
        appendKey(out, "count", i);
        out.push_back('=');
        appendNumber(out, static_cast<long>(versions[i].entries.size()));
        out.append("\r\n");
    }
    for (size_t i = 0; i < versions.size(); ++i) {
        for (size_t j = 0; j < versions[i].entries.size(); ++j) {
            const Entry &e = versions[i].entries[j];
            appendKey(out, "text", i, j);
            out.push_back('=');
            ok = appendText(cp932, e.text, out, scratch) && ok;
            out.append("\r\n");
            appendKey(out, "date", i, j);
            out.push_back('=');
            appendDay(out, e.date);
            out.append("\r\n");
        }
    }
    // A text that could not be converted stops the save before any file is touched.
    return ok && writeFile(path, out);
}

bool load(const std::string &path, std::vector<Version> &versions)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    struct stat info = {};
    std::string bytes;
    if (::fstat(fd, &info) == 0)
        bytes.resize(static_cast<size_t>(info.st_size));
    const bool read = ::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    // Up to here versions is unchanged, so a failed open or a short read keeps the caller's data.
    if (!read)
        return false;

    Converter utf(utf16, "CP932");
    std::string scratch;
    versions.clear();
    bool debug = false;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p < end) {
        const char *lineEnd = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!lineEnd)
            lineEnd = end;
        // Taken before the CR is trimmed, so that the next line starts after the LF. A last line
        // without LF ends the loop.
        const char *next = lineEnd < end ? lineEnd + 1 : end;
        if (lineEnd > p && lineEnd[-1] == '\r')
            --lineEnd;
        if (*p == '[') {
            debug = lineEnd - p >= 7 && std::memcmp(p, "[debug]", 7) == 0;
            p = next;
            continue;
        }
        const char *eq = static_cast<const char *>(std::memchr(p, '=', static_cast<size_t>(lineEnd - p)));
        if (!eq) {
            p = next;
            continue;
        }
        const char *value = eq + 1;
        const char *valueEnd = lineEnd;
        if (valueEnd - value >= 2 && (*value == '"' || *value == '\'') && valueEnd[-1] == *value) {
            ++value;
            --valueEnd;
        }
        const char *k = p;
        while (k < eq && (*k < '0' || *k > '9'))
            ++k;
        // Length of the letters before the first digit: text12-3 gives word 4, i 12 and j 3.
        // Without a dash j is -1, which tells count0 from an entry's key.
        const size_t word = static_cast<size_t>(k - p);
        const long i = readNumber(k, eq);
        const long j = (k < eq && *k == '-') ? readNumber(++k, eq) : -1;
        const char *v = value;
        if (!debug && word == 5 && std::memcmp(p, "count", 5) == 0) {
            versions.resize(static_cast<size_t>(readNumber(v, valueEnd)));
        } else if (!debug && i >= 0 && static_cast<size_t>(i) < versions.size()) {
            Version &version = versions[static_cast<size_t>(i)];
            if (word == 4 && std::memcmp(p, "name", 4) == 0)
                readText(utf, value, valueEnd, version.name, scratch);
            else if (word == 4 && std::memcmp(p, "date", 4) == 0)
                version.date = readDay(value, valueEnd);
        } else if (debug && i >= 0 && static_cast<size_t>(i) < versions.size()) {
            std::vector<Entry> &entries = versions[static_cast<size_t>(i)].entries;
            if (j < 0 && word == 5 && std::memcmp(p, "count", 5) == 0)
                entries.resize(static_cast<size_t>(readNumber(v, valueEnd)));
            else if (j >= 0 && static_cast<size_t>(j) < entries.size()) {
                Entry &entry = entries[static_cast<size_t>(j)];
                if (word == 4 && std::memcmp(p, "text", 4) == 0)
                    readText(utf, value, valueEnd, entry.text, scratch);
                else if (word == 4 && std::memcmp(p, "date", 4) == 0)
                    entry.date = readDay(value, valueEnd);
            }
        }
        p = next;
    }
    return true;
}

} // namespace RecordFloor
