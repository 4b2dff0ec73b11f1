// The real message boxes, questions and input box, shown and answered as a
// user answers them.
#include "MemoEdit.h"
#include "TestMain.h"
#include "WidgetPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Handed to WidgetPrompts in each test. The notice and error rows expect it as the caption, while
// the question and input rows expect captions of their own.
const QString title = QStringLiteral("Quillbar");

// What the box showed while it was open.
struct Seen
{
    QString caption;
    // An icon as a number. QMessageBox::NoIcon is 0, so -1 can't match a row when look() never
    // ran.
    int icon = -1;
    QString text;
    QStringList buttons;
    QString defaultButton;
    bool focusInside = false;
    int maxLength = -1;
    QString selected;
};

// Turns an answer into the word used in the answer column. Cancel leaves the switch to share the
// return at the end, so each path returns a string.
QString answerText(Prompts::Answer a)
{
    switch (a) {
    case Prompts::Answer::Yes:
        return QStringLiteral("Yes");
    case Prompts::Answer::No:
        return QStringLiteral("No");
    case Prompts::Answer::Cancel:
        break;
    }
    return QStringLiteral("Cancel");
}

// Recognises the box by its type: a message box, an input box, or another dialog that holds a
// MemoEdit, which is how a notice with a long line appears. It must run while the box is open,
// since visibility, focus and button positions are lost once it closes.
Seen look(QDialog &box)
{
    Seen seen;
    seen.caption = box.windowTitle();
    seen.icon = QMessageBox::NoIcon;
    // focusWidget() is null when no widget of the program has the focus. isAncestorOf() is false
    // for the box itself, so the focus has to be on a control inside it.
    seen.focusInside = QApplication::focusWidget() && box.isAncestorOf(QApplication::focusWidget());
    if (auto *message = qobject_cast<QMessageBox *>(&box)) {
        seen.icon = message->icon();
        seen.text = message->text();
    } else if (auto *input = qobject_cast<QInputDialog *>(&box)) {
        seen.text = input->labelText();
        const auto *edit = input->findChild<QLineEdit *>();
        seen.maxLength = edit->maxLength();
        seen.selected = edit->selectedText();
    } else if (auto *view = box.findChild<MemoEdit *>()) {
        seen.text = view->text();
    }
    // Buttons from left to right, as the user sees them.
    QList<QPushButton *> buttons = box.findChildren<QPushButton *>();
    buttons.removeIf([](const QPushButton *b) { return !b->isVisible(); });
    // findChildren() gives tree order, not screen order. Positions are mapped to the box because
    // x() alone is relative to each button's own parent.
    std::sort(buttons.begin(), buttons.end(), [&box](QPushButton *a, QPushButton *b) {
        return a->mapTo(&box, QPoint()).x() < b->mapTo(&box, QPoint()).x();
    });
    for (QPushButton *b : buttons) {
        seen.buttons << b->text();
        if (b->isDefault())
            seen.defaultButton = b->text();
    }
    return seen;
}

// The user's move: a key to the focused control, the close box, a click on
// a button by its text, or typing over the preset text and Enter.
void act(QDialog &box, const QString &how)
{
    // Without a focused control in the box, keys go to the box itself, which still handles Enter
    // and Escape as a dialog.
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !box.isAncestorOf(focused))
        focused = &box;
    if (how == QLatin1String("Enter")) {
        QTest::keyClick(focused, Qt::Key_Return);
    } else if (how == QLatin1String("Escape")) {
        QTest::keyClick(focused, Qt::Key_Escape);
    } else if (how == QLatin1String("close box")) {
        box.close();
    } else if (how.startsWith(QLatin1String("type "))) {
        // mid(5) drops the five characters of "type ", so "type New" sends N, e, w. The preset
        // text is selected, so the letters replace "Old Name" instead of extending it.
        QTest::keyClicks(focused, how.mid(5));
        QTest::keyClick(focused, Qt::Key_Return);
    } else {
        // The match includes the shortcut marker, as in "いいえ(&N)". If no button has the text,
        // nothing is pressed and the timer in boxes() ends the box after a second.
        for (QPushButton *b : box.findChildren<QPushButton *>())
            if (b->text() == how)
                b->click();
    }
}

} // namespace

// Each test calls a prompt that blocks until its box is closed. A zero timer started before the
// call fires inside the box's event loop, reads the box and closes it; checks on the values copied
// out follow the return.
class TestPrompts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every box the program shows, each answered every way a user can.
    void boxes_data()
    {
        // kind selects the prompt to call and how the move act() makes. caption is what the box
        // must show, and for the input box also the argument passed in. answer stays empty for
        // notices and errors, which return nothing.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<QString>("answer");

        const QStringList ok{QStringLiteral("OK")};
        const QStringList yesNo{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")};
        const QStringList yesCancel{QStringLiteral("はい(&Y)"), QStringLiteral("キャンセル")};
        const QStringList okCancel{QStringLiteral("OK"), QStringLiteral("キャンセル")};
        const QString yes = QStringLiteral("はい(&Y)");
        const int none = QMessageBox::NoIcon;
        const int warning = QMessageBox::Warning;
        const int question = QMessageBox::Question;
        const int critical = QMessageBox::Critical;

        const QString notice = QStringLiteral("削除しました。\r\n");
        const QString tall = QStringLiteral("行\r\n").repeated(300);
        const QString longLine = QStringLiteral("先頭\r\n") + QStringLiteral("ログ0123 ").repeated(5000) +
                                 QStringLiteral("\r\n末尾");
        const QString error = QStringLiteral("/x/a.mod に書き込めません");
        const QString deleteQuestion = QStringLiteral("この項目を削除していいですか？");
        const QString overwrite =
            QStringLiteral("すでに同じ名前のアプリケーションがあります。\r\n上書きしますか?");
        const QString deleteOld = QStringLiteral("Old\r\nを削除しますか?");
        const QString rename = QStringLiteral("新しい名前を入力してください。");

        for (const QString how : {"Enter", "Escape", "close box"}) {
            // Only the carriage returns go: the text ends in "\r\n" and the box shows a final
            // "\n". The three ways of closing have the same outcome, as there is nothing to
            // choose.
            QTest::addRow("notice, %s", qUtf8Printable(how))
                << "notice" << notice << how << title << none << QStringLiteral("削除しました。\n") << ok
                << "OK"
                << "";
            QTest::addRow("notice taller than the screen, %s", qUtf8Printable(how))
                << "notice" << tall << how << title << none
                << QString(tall).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << ok << "OK"
                << "";
            QTest::addRow("notice with a long line, %s", qUtf8Printable(how))
                << "notice" << longLine << how << title << none
                << QString(longLine).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << ok << "OK"
                << "";
            QTest::addRow("error, %s", qUtf8Printable(how))
                << "error" << error << how << title << critical << error << ok << "OK"
                << "";
        }
        // The delete question, closed or escaped, deletes nothing.
        for (const auto &[how, answer] :
             {std::pair{"Enter", "Yes"}, {"いいえ(&N)", "No"}, {"Escape", "No"}, {"close box", "No"}}) {
            QTest::addRow("delete question, %s", how)
                << "warningYesNo" << deleteQuestion << QString::fromUtf8(how) << "警告" << warning
                << deleteQuestion << yesNo << yes << answer;
        }
        // This box has no No button, so leaving it by Escape or the close box answers Cancel,
        // where the yes/no boxes answer No.
        for (const auto &[how, answer] : {std::pair{"Enter", "Yes"},
                                          {"キャンセル", "Cancel"},
                                          {"Escape", "Cancel"},
                                          {"close box", "Cancel"}}) {
            QTest::addRow("overwrite question, %s", how)
                << "warningYesCancel" << overwrite << QString::fromUtf8(how) << "警告" << warning
                << QStringLiteral("すでに同じ名前のアプリケーションがあります。\n上書きしますか?")
                << yesCancel << yes << answer;
        }
        for (const auto &[how, answer] :
             {std::pair{"Enter", "Yes"}, {"いいえ(&N)", "No"}, {"Escape", "No"}, {"close box", "No"}}) {
            QTest::addRow("delete the old file, %s", how)
                << "confirmYesNo" << deleteOld << QString::fromUtf8(how) << "確認" << question
                << QStringLiteral("Old\nを削除しますか?") << yesNo << yes << answer;
        }
        // The input box answers the text; "-" is no answer.
        for (const auto &[how, answer] : {std::pair{"Enter", "Old Name"},
                                          {"type New", "New"},
                                          {"キャンセル", "-"},
                                          {"Escape", "-"},
                                          {"close box", "-"}}) {
            QTest::addRow("application name, %s", how)
                << "input" << rename << QString::fromUtf8(how) << "アプリケーション名入力" << none << rename
                << okCancel << "OK" << answer;
        }
    }
    void boxes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, how);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(QString, shownText);
        QFETCH(QStringList, buttons);
        QFETCH(QString, defaultButton);
        QFETCH(QString, answer);

        WidgetPrompts prompts(title);
        Seen seen;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = true;
            // Keys go where the focus is once the box is the active window.
            QTest::qWaitForWindowActive(box);
            seen = look(*box);
            // The prompt can't return to boxes() until this lambda has ended, so box still exists
            // for the next call even if the move has closed it. With box as its context, the
            // second timer dies with the box.
            act(*box, how);
            // A box that stays open fails the test instead of hanging it.
            QTimer::singleShot(1000, box, [box] { box->done(QDialog::Rejected); });
        });
        QString got;
        if (kind == QLatin1String("notice")) {
            prompts.notice(text);
        } else if (kind == QLatin1String("error")) {
            prompts.error(text);
        } else if (kind == QLatin1String("warningYesNo")) {
            got = answerText(prompts.warningYesNo(text));
        } else if (kind == QLatin1String("warningYesCancel")) {
            got = answerText(prompts.warningYesCancel(text));
        } else if (kind == QLatin1String("confirmYesNo")) {
            got = answerText(prompts.confirmYesNo(text));
        } else {
            const std::optional<QString> typed = prompts.input(caption, text, QStringLiteral("Old Name"));
            // An empty string would not do for a missing answer, as the user may accept an empty
            // text.
            got = typed ? *typed : QStringLiteral("-");
            QCOMPARE(seen.maxLength, 255);
            QCOMPARE(seen.selected, QStringLiteral("Old Name"));
        }
        // Comes before the other checks: without a box, seen would hold only its defaults and the
        // failures would mislead.
        QVERIFY(shown);
        QVERIFY(seen.focusInside);
        QCOMPARE(seen.caption, caption);
        QCOMPARE(seen.icon, icon);
        QCOMPARE(seen.text, shownText);
        QCOMPARE(seen.buttons, buttons);
        QCOMPARE(seen.defaultButton, defaultButton);
        QCOMPARE(got, answer);
    }

    // A report with a long line scrolls in the box, wrapped and in pieces,
    // so that it is never laid out whole.
    void aLongLineScrollsInPieces()
    {
        const QString line(100000, QLatin1Char('x'));
        WidgetPrompts prompts(title);
        // After the return this pointer is only tested for null, as the widget may be gone with
        // the box. blocks and wrap are therefore copied while the box is open.
        MemoEdit *seen = nullptr;
        int blocks = 0;
        QPlainTextEdit::LineWrapMode wrap = QPlainTextEdit::NoWrap;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = box->findChild<MemoEdit *>();
            if (seen) {
                blocks = seen->document()->blockCount();
                wrap = seen->lineWrapMode();
                QCOMPARE(seen->text(), line);
                QVERIFY(seen->isReadOnly());
            }
            box->done(QDialog::Accepted);
        });
        prompts.notice(line);
        QVERIFY(seen);
        // The division rounds down, so this is a lower limit: were a piece 1000 characters, 100000
        // would need at least 100 blocks.
        QCOMPARE_GE(blocks, int(line.size() / MemoEdit::pieceLength));
        QCOMPARE(wrap, QPlainTextEdit::WidgetWidth);
    }

    // Text that looks like markup is shown as it is.
    void plainText()
    {
        WidgetPrompts prompts(title);
        QString label;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // qt_msgbox_label is the object name Qt gives the label that holds a message box's
            // text.
            label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->text();
            // Under Qt's default, AutoText, the b tag would make the text count as rich and be
            // drawn bold, though the label's text() would still return the tags. So the format is
            // checked too.
            QCOMPARE(box->textFormat(), Qt::PlainText);
            box->close();
        });
        prompts.notice(QStringLiteral("<b>a</b> & b"));
        QCOMPARE(label, QStringLiteral("<b>a</b> & b"));
    }
};

QB_TEST_MAIN(TestPrompts)

#include "tst_prompts.moc"
