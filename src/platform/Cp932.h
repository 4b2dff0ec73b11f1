#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Files are code page 932 on every platform. Conversion goes through the C
// library's iconv table, which matches the Windows one for every character
// that round-trips and also takes the JIS-style look-alikes (〜 U+301C and
// friends) that input methods outside Windows type.
namespace Cp932 {

// Converts text to CP932. A character the code page cannot hold is never
// replaced: the conversion fails, *ok becomes false and the result is empty.
QByteArray encode(const QString &text, bool *ok = nullptr);
// The same into out, whose room is kept from one text to the next; false,
// with out empty, when the code page cannot hold a character.
bool encodeInto(const QString &text, QByteArray &out);

// Converts CP932 bytes to text. An invalid byte reads as U+30FB (・), as on
// Windows, so whatever was read can always be written again.
QString decode(QByteArrayView bytes);

// True when bytes are CP932 through and through: every byte part of a
// character the code page defines.
bool isValid(QByteArrayView bytes);

// The bytes as the platform's reader returns them: characters with two codes
// (NEC and IBM duplicates) in their preferred code; bytes that are no
// character stay as they are.
QByteArray canonical(const QByteArray &bytes);

// True when every character of text has a CP932 code.
bool canEncode(const QString &text);

// The characters of text that CP932 cannot hold, each listed once, in order.
QString unencodable(const QString &text);

} // namespace Cp932
