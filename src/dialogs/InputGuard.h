#pragma once

#include <QString>

class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Record and settings files are code page 932: a character it cannot hold
// is refused where it is typed or pasted, with a visible notice, instead of
// turning into '?' in a file later.
namespace InputGuard {

// The notice for the refused characters.
QString refusalText(const QString &characters);

// The notice for characters left out of a paste: each on a line of its
// own, with its code point, so that none goes unseen.
QString pasteRefusalText(const QString &characters);

// Shows the notice as a tool tip under the widget, without blocking typing.
void showRefusal(QWidget *widget, const QString &characters);

// The characters of text that code page 932 cannot hold, each once.
QString refusedIn(const QString &text);
// The key types its text, as a text editor takes it.
bool typesText(const QKeyEvent *event);
// What a key would type that code page 932 cannot hold; empty for a key
// that types nothing.
QString refusedByKey(const QKeyEvent *event);
// text without any of characters (compared exactly, never by case).
QString without(const QString &text, const QString &characters);

// A one-line edit refuses such a keystroke or paste and shows the notice.
void guard(QLineEdit *edit);

// A one-line edit of a stored value takes it whole: Qt's default limit of
// 32,767 characters would cut a longer value on reload and store it cut.
void keepWhole(QLineEdit *edit);

// A document's text as its plain text reads: Qt keeps line breaks as
// paragraph or line separators and reads them, as a no-break space, as
// '\n' and a blank.
QString plainText(QString text);

// A plain-text editor refuses such characters as they arrive and shows the
// notice: a key or the input method types the rest; what comes in another
// way (a paste, a drop) loses them, and only them, in the same undo step.
// The editor's textChanged is not raised for the refused text: listeners
// only ever see text that code page 932 can hold.
void guard(QPlainTextEdit *edit);

} // namespace InputGuard
