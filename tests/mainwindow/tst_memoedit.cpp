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
    // the piece's length; a paragraph of the longest length stays whole.
    void piecesOfAParagraph_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        const QString x16(16, QLatin1Char('x'));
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
        QTest::newRow("lines") << x16 + QStringLiteral("xxxxx\n\nshort\n") + x16 + QStringLiteral("yyyyy")
                               << QStringList{x16,       QStringLiteral("xxxxx"),
                                              QString(), QStringLiteral("short"),
                                              x16,       QStringLiteral("yyyyy")};
    }
    void piecesOfAParagraph()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        MemoEdit memo;
        memo.setPieceLimits(20, 16);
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

    // Edits at and across the breaks between pieces change the text as the
    // same keys change it in one line, and undo gives the text back.
    // "aaaabbbbcc" is shown as the blocks aaaa (0-3), bbbb (5-8) and cc
    // (10-11).
    void editsAtTheBreaks_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QString>("text");
        QTest::newRow("Return inside a piece") << QList<Step>{{-1, 6, "Return"}} << "aaaab\nbbbcc";
        QTest::newRow("Return at a piece's end") << QList<Step>{{-1, 4, "Return"}} << "aaaa\nbbbbcc";
        QTest::newRow("Return at a piece's start") << QList<Step>{{-1, 5, "Return"}} << "aaaa\nbbbbcc";
        QTest::newRow("Backspace at a piece's start") << QList<Step>{{-1, 5, "Backspace"}} << "aaabbbbcc";
        QTest::newRow("Delete at a piece's end") << QList<Step>{{-1, 4, "Delete"}} << "aaaabbbcc";
        QTest::newRow("Left over a break")
            << QList<Step>{{-1, 5, "Left"}, {-2, -2, "type:Z"}} << "aaaZabbbbcc";
        QTest::newRow("Right over a break")
            << QList<Step>{{-1, 4, "Right"}, {-2, -2, "type:Z"}} << "aaaabZbbbcc";
        QTest::newRow("Shift+Right over a break")
            << QList<Step>{{-1, 4, "Shift+Right"}, {-2, -2, "type:Z"}} << "aaaaZbbbcc";
        QTest::newRow("typing over a selection across a break") << QList<Step>{{2, 7, "type:Z"}} << "aaZbbcc";
        QTest::newRow("a paste of lines inside a piece")
            << QList<Step>{{-1, 6, "paste:1\n2\n3"}} << "aaaab1\n2\n3bbbcc";
        QTest::newRow("Return and Backspace")
            << QList<Step>{{-1, 6, "Return"}, {-2, -2, "Backspace"}} << "aaaabbbbcc";
        // The block that Return split off keeps its line break when the
        // piece it came from goes.
        QTest::newRow("Return, then the piece before it deleted")
            << QList<Step>{{-1, 6, "Return"}, {3, 6, "Delete"}} << "aaa\nbbbcc";
        QTest::newRow("a paste of lines, then the piece before it deleted")
            << QList<Step>{{-1, 6, "paste:1\n2"}, {3, 7, "Delete"}} << "aaa\n2bbbcc";
    }
    void editsAtTheBreaks()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QString, text);
        const QString before = QStringLiteral("aaaabbbbcc");
        MemoEdit memo;
        memo.setPieceLimits(longest, piece);
        memo.show();
        memo.setText(before);
        QCOMPARE(blocks(memo.document()), (QStringList{"aaaa", "bbbb", "cc"}));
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

    // Copying takes the text, not the breaks between its pieces.
    void copyTakesTheText()
    {
        MemoEdit memo;
        memo.setPieceLimits(longest, piece);
        memo.setText(QStringLiteral("aaaabbbbcc\nline"));
        QTextCursor cursor(memo.document());
        cursor.setPosition(2);
        cursor.setPosition(15, QTextCursor::KeepAnchor);
        memo.setTextCursor(cursor);
        memo.copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("aabbbbcc\nli"));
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
