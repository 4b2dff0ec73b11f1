#include "MemoEdit.h"

#include "TestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// One thing done to the memo: the cursor put at a document position (with
// the selection's other end, or -1 for none), then a key, a typed text or a
// paste.
struct Step
{
    int anchor;
    int position;
    QString action;
};

QStringList blocks(const QTextDocument *doc)
{
    QStringList out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        out << block.text();
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TestMemoEdit : public QObject
{
    Q_OBJECT

    // Pieces of a few characters: a paragraph of more than 6 is shown in
    // pieces of 4.
    static constexpr qsizetype longest = 6;
    static constexpr qsizetype piece = 4;

    static void act(MemoEdit &memo, const Step &step)
    {
        QTextCursor cursor(memo.document());
        cursor.setPosition(step.anchor >= 0 ? step.anchor : step.position);
        cursor.setPosition(step.position, QTextCursor::KeepAnchor);
        memo.setTextCursor(cursor);
        static const QHash<QString, QKeyCombination> keys{
            {QStringLiteral("Return"), Qt::Key_Return},
            {QStringLiteral("Backspace"), Qt::Key_Backspace},
            {QStringLiteral("Delete"), Qt::Key_Delete},
            {QStringLiteral("Left"), Qt::Key_Left},
            {QStringLiteral("Right"), Qt::Key_Right},
            {QStringLiteral("Shift+Left"), Qt::ShiftModifier | Qt::Key_Left},
            {QStringLiteral("Shift+Right"), Qt::ShiftModifier | Qt::Key_Right},
        };
        const QString typed = QStringLiteral("type:");
        const QString pasted = QStringLiteral("paste:");
        if (keys.contains(step.action)) {
            const QKeyCombination key = keys.value(step.action);
            QTest::keyClick(&memo, key.key(), key.keyboardModifiers());
        } else if (step.action.startsWith(typed)) {
            for (const QChar ch : step.action.mid(typed.size()))
                QTest::sendKeyEvent(QTest::Click, &memo, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        } else if (step.action.startsWith(pasted)) {
            QApplication::clipboard()->setText(step.action.mid(pasted.size()));
            memo.paste();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step.action));
        }
    }

private Q_SLOTS:
    // Where a paragraph is cut: after a blank near a piece's end, else at
    // the piece's length; a paragraph of the longest length stays whole. A
    // text of many lines (here three) holds as many in a block as fit in a
    // piece, joined by line separators.
    void piecesOfAParagraph_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        const QString x16(16, QLatin1Char('x'));
        const QString ls(QChar::LineSeparator);
        QTest::newRow("a run") << QString(40, QLatin1Char('x'))
                               << QStringList{x16, x16, QString(8, QLatin1Char('x'))};
        QTest::newRow("the longest whole")
            << QString(20, QLatin1Char('x')) << QStringList{QString(20, QLatin1Char('x'))};
        QTest::newRow("one more") << QString(21, QLatin1Char('x'))
                                  << QStringList{x16, QStringLiteral("xxxxx")};
        QTest::newRow("after a blank")
            << QStringLiteral("aaaaaaaaaaaaaa bbbbbbbbbbbbbbbb")
            << QStringList{QStringLiteral("aaaaaaaaaaaaaa "), QString(16, QLatin1Char('b'))};
        QTest::newRow("a blank too early")
            << QStringLiteral("aaa bbbbbbbbbbbbbbbbbbbbbbbb")
            << QStringList{QStringLiteral("aaa bbbbbbbbbbbb"), QString(12, QLatin1Char('b'))};
        QTest::newRow("lines") << x16 + QStringLiteral("xxxxx\n\nshort")
                               << QStringList{x16, QStringLiteral("xxxxx"), QString(),
                                              QStringLiteral("short")};
        QTest::newRow("many lines") << QStringLiteral("a\nb\nc\nd")
                                    << QStringList{"a" + ls + "b" + ls + "c" + ls + "d"};
        QTest::newRow("many lines, two blocks")
            << QStringLiteral("aaaaa\nbbbbb\nccccc\nddddd")
            << QStringList{"aaaaa" + ls + "bbbbb", "ccccc" + ls + "ddddd"};
        QTest::newRow("many lines, one long")
            << "a\n" + x16 + "xxxxx\n\nb" << QStringList{"a", x16, "xxxxx", ls + "b"};
    }
    void piecesOfAParagraph()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        MemoEdit memo;
        memo.setPieceLimits(20, 16, 3);
        memo.setText(text);
        QCOMPARE(blocks(memo.document()), shown);
        QCOMPARE(memo.text(), text);
    }

    // The listeners hear of a new text once, when it reads whole.
    void setTextIsOneChange()
    {
        MemoEdit memo;
        memo.setPieceLimits(longest, piece);
        memo.setText(QStringLiteral("old text"));
        const QString text = QStringLiteral("aaaabbbbcc\nline\nddddeeeeff");
        QStringList heard;
        connect(&memo, &QPlainTextEdit::textChanged, &memo, [&] { heard << memo.text(); });
        memo.setText(text);
        QCOMPARE(heard, QStringList{text});
        QVERIFY(!memo.document()->isUndoAvailable());
        QCOMPARE(memo.textCursor().position(), 0);
    }

    // Edits at and across the breaks between pieces, and between lines that
    // share a block, change the text as the same keys change it in one line,
    // and undo gives the text back. "aaaabbbbcc" is shown as the blocks
    // aaaa (0-3), bbbb (5-8) and cc (10-11); "a b c d e", many lines here,
    // as a|b (0-2) and c|d (4-6) with line separators at 1 and 5, and e (8).
    void editsAtTheBreaks_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QString>("text");
        const auto pieces = [](const char *name, const QList<Step> &steps, const char *text) {
            QTest::newRow(name) << "aaaabbbbcc" << steps << text;
        };
        const auto lines = [](const char *name, const QList<Step> &steps, const char *text) {
            QTest::newRow(name) << "a\nb\nc\nd\ne" << steps << text;
        };
        pieces("Return inside a piece", {{-1, 6, "Return"}}, "aaaab\nbbbcc");
        pieces("Return at a piece's end", {{-1, 4, "Return"}}, "aaaa\nbbbbcc");
        pieces("Return at a piece's start", {{-1, 5, "Return"}}, "aaaa\nbbbbcc");
        pieces("Backspace at a piece's start", {{-1, 5, "Backspace"}}, "aaabbbbcc");
        pieces("Delete at a piece's end", {{-1, 4, "Delete"}}, "aaaabbbcc");
        pieces("Left over a break", {{-1, 5, "Left"}, {-2, -2, "type:Z"}}, "aaaZabbbbcc");
        pieces("Right over a break", {{-1, 4, "Right"}, {-2, -2, "type:Z"}}, "aaaabZbbbcc");
        pieces("Shift+Right over a break", {{-1, 4, "Shift+Right"}, {-2, -2, "type:Z"}}, "aaaaZbbbcc");
        pieces("typing over a selection across a break", {{2, 7, "type:Z"}}, "aaZbbcc");
        pieces("a paste of lines inside a piece", {{-1, 6, "paste:1\n2\n3"}}, "aaaab1\n2\n3bbbcc");
        pieces("Return and Backspace", {{-1, 6, "Return"}, {-2, -2, "Backspace"}}, "aaaabbbbcc");
        // The block that Return split off keeps its line break when the
        // piece it came from goes.
        pieces("Return, then the piece before it deleted", {{-1, 6, "Return"}, {3, 6, "Delete"}},
               "aaa\nbbbcc");
        pieces("a paste of lines, then the piece before it deleted",
               {{-1, 6, "paste:1\n2"}, {3, 7, "Delete"}}, "aaa\n2bbbcc");
        lines("Backspace at a line's start", {{-1, 2, "Backspace"}}, "ab\nc\nd\ne");
        lines("Backspace at a block's start", {{-1, 4, "Backspace"}}, "a\nbc\nd\ne");
        lines("Delete at a line's end", {{-1, 4, "Right"}, {-2, -2, "Delete"}}, "a\nb\ncd\ne");
        lines("Return inside a block", {{-1, 1, "Return"}}, "a\n\nb\nc\nd\ne");
        lines("typing over lines", {{0, 6, "type:Z"}}, "Zd\ne");
    }
    void editsAtTheBreaks()
    {
        QFETCH(QString, before);
        QFETCH(QList<Step>, steps);
        QFETCH(QString, text);
        MemoEdit memo;
        memo.setPieceLimits(longest, piece, 4);
        memo.show();
        memo.setText(before);
        QCOMPARE_EQ(blocks(memo.document()).size(), 3);
        for (const Step &step : std::as_const(steps)) {
            if (step.position == -2) {
                // Goes on where the cursor is.
                act(memo, {memo.textCursor().anchor(), memo.textCursor().position(), step.action});
            } else {
                act(memo, step);
            }
        }
        QCOMPARE(memo.text(), text);
        while (memo.document()->isUndoAvailable())
            memo.undo();
        QCOMPARE(memo.text(), before);
        while (memo.document()->isRedoAvailable())
            memo.redo();
        QCOMPARE(memo.text(), text);
    }

    // Copying takes the text, not the breaks between its pieces, and the
    // line breaks between lines that share a block.
    void copyTakesTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("copied");
        QTest::newRow("pieces") << "aaaabbbbcc\nline" << 2 << 15 << "aabbbbcc\nli";
        QTest::newRow("many lines") << "a\nb\nc\nd\ne" << 0 << 7 << "a\nb\nc\nd";
    }
    void copyTakesTheText()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, copied);
        MemoEdit memo;
        memo.setPieceLimits(longest, piece, 4);
        memo.setText(text);
        QTextCursor cursor(memo.document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        memo.setTextCursor(cursor);
        memo.copy();
        QCOMPARE(QApplication::clipboard()->text(), copied);
    }

    // A pasted paragraph that makes its block too long is shown in pieces,
    // in the one undo step of the paste.
    void aLongPasteIsShownInPieces()
    {
        MemoEdit memo;
        memo.setPieceLimits(longest, piece);
        memo.setText(QStringLiteral("ab\ncd"));
        QTextCursor cursor(memo.document());
        cursor.setPosition(1);
        memo.setTextCursor(cursor);
        QApplication::clipboard()->setText(QStringLiteral("0123456789\nxyz"));
        memo.paste();
        QCOMPARE(memo.text(), QStringLiteral("a0123456789\nxyzb\ncd"));
        QCOMPARE(blocks(memo.document()), (QStringList{"a012", "3456", "789", "xyzb", "cd"}));
        QCOMPARE(memo.textCursor().position(), 17);
        memo.undo();
        QCOMPARE(memo.text(), QStringLiteral("ab\ncd"));
    }
};

QB_TEST_MAIN(TestMemoEdit)
#include "tst_memoedit.moc"
