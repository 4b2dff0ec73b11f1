#include "LineBreakMark.h"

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

} // namespace LineBreakMark
