#pragma once

#include <QString>

class QPlainTextEdit;

// Selects in the memo the part [from, from + length) of the entry text it
// shows (line breaks CR LF, as the record holds it), and scrolls it into
// view. The memo holds the text with LF line breaks, and may show a long
// paragraph in pieces whose breaks are on screen only.
void selectInMemo(QPlainTextEdit &memo, const QString &entryText, qsizetype from, qsizetype length);
