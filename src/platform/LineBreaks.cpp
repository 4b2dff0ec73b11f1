/*
 * Converts line breaks between CR LF and LF, returning a text with nothing to convert as it came.
 */
#include "LineBreaks.h"

namespace LineBreaks {

QString toLf(QString text)
{
    const qsizetype first = text.indexOf(QLatin1Char('\r'));
    if (first < 0)
        return text;
    // data() may detach the text, so end is taken after it; out never overtakes in.
    QChar *out = text.data() + first;
    const QChar *end = text.constData() + text.size();
    for (const QChar *in = out; in != end; ++in) {
        if (*in != QLatin1Char('\r')) {
            *out++ = *in;
            continue;
        }
        *out++ = QLatin1Char('\n');
        if (in + 1 != end && in[1] == QLatin1Char('\n'))
            ++in;
    }
    text.truncate(out - text.constData());
    return text;
}

QString toCrLf(const QString &text)
{
    const qsizetype breaks = text.count(QLatin1Char('\n'));
    if (breaks == 0)
        return text;
    // One extra unit for each LF fills the buffer exactly; an existing CR LF would become CR CR
    // LF.
    QString out(text.size() + breaks, Qt::Uninitialized);
    QChar *o = out.data();
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            *o++ = QLatin1Char('\r');
        *o++ = c;
    }
    return out;
}

} // namespace LineBreaks
