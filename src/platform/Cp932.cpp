#include "Cp932.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

class Iconv
{
public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts into out, which has room for all of it; returns false at the
    // first sequence the table refuses, leaving the pointers at it.
    bool convertInto(const char *&in, size_t &inLeft, char *&out, size_t &outLeft)
    {
        char *src = const_cast<char *>(in);
        const size_t rc = iconv(m_cd, &src, &inLeft, &out, &outLeft);
        in = src;
        return rc != static_cast<size_t>(-1);
    }

    // True when the table takes every byte, as complete characters.
    bool takesAll(QByteArrayView bytes)
    {
        char buffer[4096];
        char *src = const_cast<char *>(bytes.data());
        size_t inLeft = static_cast<size_t>(bytes.size());
        while (inLeft > 0) {
            char *dst = buffer;
            size_t dstLeft = sizeof buffer;
            if (iconv(m_cd, &src, &inLeft, &dst, &dstLeft) == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

    // Converts as much as possible; returns false at the first sequence the
    // table refuses, leaving *in pointing at it.
    bool convert(const char *&in, size_t &inLeft, QByteArray &out)
    {
        char buffer[4096];
        while (inLeft > 0) {
            char *dst = buffer;
            size_t dstLeft = sizeof buffer;
            char *src = const_cast<char *>(in);
            const size_t rc = iconv(m_cd, &src, &inLeft, &dst, &dstLeft);
            in = src;
            out.append(buffer, static_cast<qsizetype>(sizeof buffer - dstLeft));
            if (rc == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t m_cd;
};

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char *utf16 = "UTF-16LE";
#else
constexpr const char *utf16 = "UTF-16BE";
#endif

// Opening a descriptor costs more than converting a line, and records
// convert thousands of them: one per thread and direction. The code page
// keeps no shift state, so a descriptor left after a refused sequence is
// ready for the next text. They are never closed: the save at exit() runs
// after the thread's own objects are gone.
Iconv &toCp932()
{
    thread_local Iconv *const cd = new Iconv("CP932", utf16);
    return *cd;
}

Iconv &fromCp932()
{
    thread_local Iconv *const cd = new Iconv(utf16, "CP932");
    return *cd;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool encodeChars(const QString &text, QByteArray &out)
{
    Iconv &cd = toCp932();
    if (!cd.valid())
        return false;
    // Two bytes at most for each UTF-16 unit.
    out.resize(text.size() * 2);
    const char *in = reinterpret_cast<const char *>(text.utf16());
    size_t inLeft = static_cast<size_t>(text.size()) * 2;
    char *dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    const bool done = cd.convertInto(in, inLeft, dst, dstLeft) && inLeft == 0;
    out.truncate(dst - out.constData());
    return done;
}

} // namespace

namespace Cp932 {

QByteArray encode(const QString &text, bool *ok)
{
    // Names, numbers and dates are ASCII, which is the same in both codes.
    if (isAscii(text)) {
        if (ok)
            *ok = true;
        return text.toLatin1();
    }
    QByteArray out;
    const bool done = encodeInto(text, out);
    if (ok)
        *ok = done;
    return out;
}

bool encodeInto(const QString &text, QByteArray &out)
{
    if (isAscii(text)) {
        out.resize(text.size());
        char *o = out.data();
        for (const QChar c : text)
            *o++ = static_cast<char>(c.unicode());
        return true;
    }
    if (encodeChars(text, out))
        return true;
    out.clear();
    return false;
}

namespace {

// The characters bytes hold when every lead byte has its second byte: the
// room a decoded text takes, which a record keeps for the whole run.
qsizetype characterCount(QByteArrayView bytes)
{
    qsizetype leads = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i + 1 < n; ++i)
        if ((p[i] >= 0x81 && p[i] <= 0x9F) || (p[i] >= 0xE0 && p[i] <= 0xFC)) {
            ++leads;
            ++i;
        }
    return n - leads;
}

} // namespace

QString decode(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    Iconv &cd = fromCp932();
    // Room for the characters a well-formed text makes; a broken one, which
    // may make more, gets room for one a byte when it needs it.
    QString text(characterCount(bytes), Qt::Uninitialized);
    const char *in = bytes.data();
    size_t left = static_cast<size_t>(bytes.size());
    char *out = reinterpret_cast<char *>(text.data());
    size_t outLeft = static_cast<size_t>(text.size()) * 2;
    const auto roomForEveryByte = [&] {
        const qsizetype written = (out - reinterpret_cast<char *>(text.data())) / 2;
        text.resize(written + qsizetype(left));
        out = reinterpret_cast<char *>(text.data()) + written * 2;
        outLeft = left * 2;
    };
    while (left > 0) {
        if (cd.valid() && cd.convertInto(in, left, out, outLeft))
            break;
        if (cd.valid() && errno == E2BIG) {
            roomForEveryByte();
            continue;
        }
        // Skip only the offending byte: a broken lead byte must not swallow
        // the ASCII byte after it.
        if (outLeft < 2)
            roomForEveryByte();
        const char16_t dot = u'\u30FB';
        std::memcpy(out, &dot, sizeof dot);
        out += sizeof dot;
        outLeft -= sizeof dot;
        ++in;
        --left;
    }
    text.truncate(static_cast<qsizetype>(out - reinterpret_cast<char *>(text.data())) / 2);
    return text;
}

bool isValid(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return true;
    Iconv &cd = fromCp932();
    return cd.valid() && cd.takesAll(bytes);
}

QByteArray canonical(const QByteArray &bytes)
{
    if (isAscii(QByteArrayView(bytes)))
        return bytes;
    Iconv toUnicode("UTF-8", "CP932");
    Iconv back("CP932", "UTF-8");
    QByteArray out;
    const char *in = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        QByteArray utf8;
        const bool done = toUnicode.valid() && toUnicode.convert(in, left, utf8);
        const char *u = utf8.constData();
        size_t uLeft = static_cast<size_t>(utf8.size());
        if (!back.valid() || !back.convert(u, uLeft, out))
            return bytes;
        if (done)
            break;
        out.append(*in++);
        --left;
    }
    return out;
}

bool canEncode(const QString &text)
{
    if (isAscii(text))
        return true;
    bool ok = false;
    encode(text, &ok);
    return ok;
}

QString unencodable(const QString &text)
{
    QString found;
    if (canEncode(text))
        return found;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        if (!canEncode(ch) && !found.contains(ch))
            found += ch;
        i += len;
    }
    return found;
}

} // namespace Cp932
