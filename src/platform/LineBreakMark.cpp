#include "LineBreakMark.h"

namespace LineBreakMark {

QString encode(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += mark();
        } else if (c == QLatin1Char('\n')) {
            out += mark();
        } else {
            out += c;
        }
    }
    return out;
}

QString decode(const QString &stored)
{
    QString out = stored;
    out.replace(mark(), QStringLiteral("\r\n"));
    return out;
}

} // namespace LineBreakMark
