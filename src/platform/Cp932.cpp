#include "Cp932.h"

#include <cerrno>
#include <iconv.h>

namespace {

// One conversion descriptor per call keeps the functions free of shared state.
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

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool encodeChars(const QString &text, QByteArray &out)
{
    const QByteArray utf8 = text.toUtf8();
    Iconv cd("CP932", "UTF-8");
    if (!cd.valid())
        return false;
    const char *in = utf8.constData();
    size_t left = static_cast<size_t>(utf8.size());
    return cd.convert(in, left, out);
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
    out.reserve(text.size() * 2);
    const bool done = encodeChars(text, out);
    if (ok)
        *ok = done;
    return done ? out : QByteArray();
}

QString decode(const QByteArray &bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    Iconv cd("UTF-8", "CP932");
    QByteArray utf8;
    utf8.reserve(bytes.size() * 3 / 2);
    const char *in = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        if (cd.valid() && cd.convert(in, left, utf8))
            break;
        // Skip only the offending byte: a broken lead byte must not swallow
        // the ASCII byte after it.
        utf8.append("\xE3\x83\xBB"); // U+30FB
        ++in;
        --left;
    }
    return QString::fromUtf8(utf8);
}

QByteArray canonical(const QByteArray &bytes)
{
    if (isAscii(bytes))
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
