#pragma once

#include <QString>

// The program's texts break lines with CR LF; Qt's text editors hold LF.
// Both ways take one pass: Qt's own replace() moves the rest of the text
// again for every thousand breaks, which a text of millions of lines feels
// at every key.
namespace LineBreaks {

// CR LF, and a lone CR, become LF.
QString toLf(QString text);

// Every LF becomes CR LF.
QString toCrLf(const QString &text);

} // namespace LineBreaks
