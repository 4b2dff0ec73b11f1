#pragma once

#include <QString>

// Multi-line texts held in one-line INI values write every line break as the
// three characters %N% and turn every %N% back into CR LF on reading. Only
// the upper-case mark counts; one left-to-right pass, no re-scan of what was
// put in.
namespace LineBreakMark {

inline const QString &mark()
{
    static const QString m = QStringLiteral("%N%");
    return m;
}

// CR LF, and also a lone CR or LF, become %N%, so the value stays on its line.
QString encode(const QString &text);

// Every %N% becomes CR LF, in place when stored is not shared.
QString decode(QString stored);

// The same as encode for text in code page 932, whose second bytes are
// never CR, LF or '%': the result is that of marking the text before
// converting it. It is cp932 itself when that holds no line break, else
// room, whose own room is kept from one text to the next.
const QByteArray &encode(const QByteArray &cp932, QByteArray &room);

} // namespace LineBreakMark
