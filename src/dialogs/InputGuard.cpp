#include "InputGuard.h"

#include "Cp932.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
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

// The length of the character at text[at]: two for a surrogate pair.
qsizetype characterLength(QStringView text, qsizetype at)
{
    return at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2 : 1;
}

bool listed(QStringView characters, QStringView character)
{
    return characters.indexOf(character) >= 0;
}

// Keys and the input method never bring a refused character in.
class TypedTextGuard : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = qobject_cast<QPlainTextEdit *>(watched);
        if (!edit || edit->isReadOnly())
            return false;
        if (event->type() == QEvent::KeyPress) {
            const QString refused = InputGuard::refusedByKey(static_cast<QKeyEvent *>(event));
            if (refused.isEmpty())
                return false;
            InputGuard::showRefusal(edit, refused);
            return true;
        }
        if (event->type() == QEvent::InputMethod) {
            auto *input = static_cast<QInputMethodEvent *>(event);
            const QString refused = InputGuard::refusedIn(input->commitString());
            if (!refused.isEmpty()) {
                input->setCommitString(InputGuard::without(input->commitString(), refused),
                                       input->replacementStart(), input->replacementLength());
                InputGuard::showRefusal(edit, refused);
            }
        }
        return false;
    }
};

} // namespace

namespace InputGuard {

QString refusalText(const QString &characters)
{
    if (characters.isEmpty())
        return QStringLiteral("ファイルに保存できない文字は入力できません。");
    return QStringLiteral("「%1」はファイルに保存できない文字のため入力できません。").arg(characters);
}

QString pasteRefusalText(const QString &characters)
{
    QString text = QStringLiteral("次の文字はファイルに保存できないため、貼り付けから除きました。");
    for (qsizetype at = 0; at < characters.size();) {
        const qsizetype length = characterLength(characters, at);
        const QString character = characters.mid(at, length);
        text += QStringLiteral("\n「%1」 U+%2")
                    .arg(character)
                    .arg(QString::number(character.toUcs4().value(0), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        at += length;
    }
    return text;
}

QString refusedIn(const QString &text)
{
    return Cp932::unencodable(text);
}

bool typesText(const QKeyEvent *event)
{
    const QString typed = event->text();
    // Qt types nothing for Ctrl and Ctrl+Shift, or for a control code but
    // a tab.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return !typed.isEmpty() && modifiers != Qt::ControlModifier &&
           modifiers != (Qt::ControlModifier | Qt::ShiftModifier) &&
           (typed.at(0).category() != QChar::Other_Control || typed.at(0) == QLatin1Char('\t'));
}

QString refusedByKey(const QKeyEvent *event)
{
    return typesText(event) ? refusedIn(event->text()) : QString();
}

QString without(const QString &text, const QString &characters)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = characterLength(text, at);
        const QStringView character = QStringView(text).mid(at, length);
        if (!listed(characters, character))
            kept += character;
        at += length;
    }
    return kept;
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
    edit->installEventFilter(new TypedTextGuard(edit));
    QObject::connect(edit->document(), &QTextDocument::contentsChange, edit, [edit](int at, int, int added) {
        if (added <= 0)
            return;
        // Only what came in: a keystroke in a long text costs a keystroke.
        QTextDocument *doc = edit->document();
        const int end = std::min(at + added, doc->characterCount() - 1);
        QTextCursor range(doc);
        range.setPosition(at);
        range.setPosition(end, QTextCursor::KeepAnchor);
        const QString came = range.selectedText();
        const QString bad = refusedIn(plainText(came));
        if (bad.isEmpty())
            return;
        {
            const QSignalBlocker block(edit);
            // The characters that came in, and no other, leave in the step
            // that brought them, from the last so that places hold.
            QTextCursor fix(doc);
            fix.joinPreviousEditBlock();
            for (qsizetype i = came.size(); i > 0;) {
                qsizetype length = 1;
                --i;
                if (i > 0 && came[i].isLowSurrogate() && came[i - 1].isHighSurrogate()) {
                    --i;
                    length = 2;
                }
                if (!listed(bad, QStringView(came).mid(i, length)))
                    continue;
                fix.setPosition(at + static_cast<int>(i));
                fix.setPosition(at + static_cast<int>(i + length), QTextCursor::KeepAnchor);
                fix.removeSelectedText();
            }
            fix.endEditBlock();
        }
        showRefusal(edit, bad);
    });
}

} // namespace InputGuard
