#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Record and settings files are code page 932: a character it cannot hold
// is refused where it is typed or pasted, with a visible notice, instead of
// turning into '?' in a file later.
namespace InputGuard {

// The notice for the refused characters.
QString refusalText(const QString &characters);

// Shows the notice as a tool tip under the widget, without blocking typing.
void showRefusal(QWidget *widget, const QString &characters);

// A one-line edit refuses such a keystroke or paste and shows the notice.
void guard(QLineEdit *edit);

// A one-line edit of a stored value takes it whole: Qt's default limit of
// 32,767 characters would cut a longer value on reload and store it cut.
void keepWhole(QLineEdit *edit);

// A document's text as its plain text reads: Qt keeps line breaks as
// paragraph or line separators and reads them, as a no-break space, as
// '\n' and a blank.
QString plainText(QString text);

// A plain-text editor drops such characters as they arrive and shows the
// notice. The editor's textChanged is not raised for the refused text:
// listeners only ever see text that code page 932 can hold.
void guard(QPlainTextEdit *edit);

} // namespace InputGuard
