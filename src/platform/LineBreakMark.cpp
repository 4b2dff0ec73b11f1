#include "LineBreakMark.h"

#include <cstring>

namespace LineBreakMark {

QString encode(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), mark());
    out.replace(QLatin1Char('\r'), mark());
    out.replace(QLatin1Char('\n'), mark());
    return out;
}

QString decode(const QString &stored)
{
    QString out = stored;
    out.replace(mark(), QStringLiteral("\r\n"));
    return out;
}

QByteArray encode(const QByteArray &cp932)
{
    const char *p = cp932.constData();
    const qsizetype n = cp932.size();
    qsizetype i = 0;
    while (i < n && p[i] != '\r' && p[i] != '\n')
        ++i;
    if (i == n)
        return cp932;
    // Each break of one or two bytes becomes three.
    QByteArray out(n * 3, Qt::Uninitialized);
    char *o = out.data();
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
    out.truncate(o - out.constData());
    return out;
}

QByteArray decode(QByteArrayView stored)
{
    const qsizetype first = stored.indexOf("%N%");
    if (first < 0)
        return stored.toByteArray();
    QByteArray out(stored.size(), Qt::Uninitialized);
    char *o = out.data();
    const char *p = stored.data();
    const qsizetype n = stored.size();
    std::memcpy(o, p, static_cast<size_t>(first));
    o += first;
    for (qsizetype i = first; i < n; ++i) {
        if (p[i] == '%' && i + 2 < n && p[i + 1] == 'N' && p[i + 2] == '%') {
            *o++ = '\r';
            *o++ = '\n';
            i += 2;
        } else
            *o++ = p[i];
    }
    out.truncate(o - out.constData());
    return out;
}

} // namespace LineBreakMark
