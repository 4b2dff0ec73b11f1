#include "InputGuard.h"

#include "Cp932.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QValidator>

#include <algorithm>
#include <limits>

namespace {

class Cp932Validator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return Cp932::canEncode(input) ? Acceptable : Invalid;
    }
};

// Removes every character of chars from the document, keeping the cursor.
void removeCharacters(QPlainTextEdit *edit, const QString &chars)
{
    QTextDocument *doc = edit->document();
    for (qsizetype i = 0; i < chars.size();) {
        const qsizetype len = chars.at(i).isHighSurrogate() ? 2 : 1;
        const QString ch = chars.mid(i, len);
        i += len;
        QTextCursor found = doc->find(ch);
        while (!found.isNull()) {
            found.removeSelectedText();
            found = doc->find(ch, found);
        }
    }
}

} // namespace

namespace InputGuard {

QString refusalText(const QString &characters)
{
    if (characters.isEmpty())
        return QStringLiteral("ファイルに保存できない文字は入力できません。");
    return QStringLiteral("「%1」はファイルに保存できない文字のため入力できません。").arg(characters);
}

void showRefusal(QWidget *widget, const QString &characters)
{
    QToolTip::showText(widget->mapToGlobal(QPoint(0, widget->height())), refusalText(characters), widget);
}

QString plainText(QString text)
{
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
        else if (c == QChar::Nbsp)
            c = QLatin1Char(' ');
    }
    return text;
}

void guard(QLineEdit *edit)
{
    edit->setValidator(new Cp932Validator(edit));
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
        // The validator refused the whole change; name what was refused
        // when the clipboard or the key event still tells.
        showRefusal(edit, QString());
    });
}

void keepWhole(QLineEdit *edit)
{
    edit->setMaxLength(std::numeric_limits<int>::max());
}

void guard(QPlainTextEdit *edit)
{
    // Connected before any other listener, so the refused characters are
    // gone before the text reaches them; the change that removes them is
    // not announced twice.
    QObject::connect(edit->document(), &QTextDocument::contentsChange, edit, [edit](int at, int, int added) {
        if (added <= 0)
            return;
        // Only what came in: a keystroke in a long text costs a keystroke.
        QTextCursor range(edit->document());
        range.setPosition(at);
        range.setPosition(std::min(at + added, edit->document()->characterCount() - 1),
                          QTextCursor::KeepAnchor);
        const QString bad = Cp932::unencodable(plainText(range.selectedText()));
        if (bad.isEmpty())
            return;
        {
            const QSignalBlocker block(edit);
            removeCharacters(edit, bad);
        }
        showRefusal(edit, bad);
    });
}

} // namespace InputGuard
