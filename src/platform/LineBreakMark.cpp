/*
 * Swaps line breaks for a three-character mark and back. Decoding and the byte form of encoding
 * first search for something to change, hand back their input if there is nothing, and otherwise
 * rewrite in one pass.
 */
#include "LineBreakMark.h"

#include <cstring>

namespace LineBreakMark {

QString encode(const QString &text)
{
    QString out = text;
    // The pair goes first, or its CR and LF would each become a mark and one break would read back
    // as two.
    out.replace(QStringLiteral("\r\n"), mark());
    out.replace(QLatin1Char('\r'), mark());
    out.replace(QLatin1Char('\n'), mark());
    return out;
}

QString decode(QString stored)
{
    qsizetype i = QStringView(stored).indexOf(u'%');
    while (i >= 0 && !QStringView(stored).sliced(i).startsWith(mark()))
        i = QStringView(stored).indexOf(u'%', i + 1);
    if (i < 0)
        return stored;
    // CR LF is shorter than the mark: the text is rewritten over itself.
    char16_t *p = reinterpret_cast<char16_t *>(stored.data());
    const qsizetype n = stored.size();
    qsizetype o = i;
    for (; i < n; ++i) {
        // A matched mark is skipped whole: %N%N% gives CR LF, then N% as it stands.
        if (p[i] == u'%' && i + 2 < n && p[i + 1] == u'N' && p[i + 2] == u'%') {
            p[o++] = u'\r';
            p[o++] = u'\n';
            i += 2;
        } else
            p[o++] = p[i];
    }
    stored.truncate(o);
    return stored;
}

const QByteArray &encode(const QByteArray &cp932, QByteArray &room)
{
    const char *p = cp932.constData();
    const qsizetype n = cp932.size();
    qsizetype i = 0;
    while (i < n && p[i] != '\r' && p[i] != '\n')
        ++i;
    // This refers to the caller's own argument, which must outlive the result.
    if (i == n)
        return cp932;
    // Each break of one or two bytes becomes three.
    room.resize(n * 3);
    char *o = room.data();
    std::memcpy(o, p, static_cast<size_t>(i));
    o += i;
    for (; i < n; ++i) {
        const char c = p[i];
        if (c != '\r' && c != '\n') {
            *o++ = c;
            continue;
        }
        std::memcpy(o, "%N%", 3);
        o += 3;
        if (c == '\r' && i + 1 < n && p[i + 1] == '\n')
            ++i;
    }
    room.truncate(o - room.constData());
    return room;
}

} // namespace LineBreakMark
