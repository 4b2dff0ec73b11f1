#pragma once

#include <QStringView>

class QPlainTextEdit;

// The memo wraps long lines at word boundaries. A run of text with nowhere
// to break (a pasted dump, a long hash) makes that wrapping cost the square
// of the run's length, since every screen line of it looks to the run's end
// for a boundary: a megabyte takes a minute. While the memo holds such a run
// it breaks lines anywhere instead, which costs the text's length once and
// shows the same characters; the text itself never changes.
namespace MemoWrap {

// Runs up to this many characters without a blank wrap at word boundaries.
constexpr qsizetype longestRun = 1000;

// True when text holds more than longestRun characters in a row with no
// blank among them.
bool hasLongRun(QStringView text);

// Keeps the memo's wrapping at a cost that grows with its text's length,
// whatever is typed or pasted.
void keepLinear(QPlainTextEdit *memo);

// Before the memo is given text: a text with a long run is then laid out
// once, breaking anywhere, instead of once each way.
void prepareFor(QPlainTextEdit *memo, QStringView text);

} // namespace MemoWrap
