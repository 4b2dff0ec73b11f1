#include "MemoEdit.h"

#include "TestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <utility>

namespace {

// One thing a user does: the selection put from anchor to position (places
// in the text; -1 keeps the cursor where it is), then an action: a key, a
// typed text ("type:..."), or a paste of a text ("paste:...").
struct Step
{
    qsizetype anchor;
    qsizetype position;
    QString action;
};

QString describe(const QList<Step> &steps)
{
    QStringList out;
    for (const Step &s : steps) {
        const QString action = s.action.size() > 40 ? s.action.left(20) + QStringLiteral("…") : s.action;
        out << QStringLiteral("{%1, %2, \"%3\"}").arg(s.anchor).arg(s.position).arg(action);
    }
    return out.join(QStringLiteral(", "));
}

QString shortened(const QString &text)
{
    if (text.size() <= 80)
        return text;
    return text.left(40) + QStringLiteral("…(%1)…").arg(text.size()) + text.right(40);
}

QStringList blocks(const QTextDocument *doc)
{
    QStringList out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        out << block.text();
    return out;
}

const QHash<QString, QKeyCombination> &keys()
{
    static const QHash<QString, QKeyCombination> map{
        {QStringLiteral("Return"), Qt::Key_Return},
        {QStringLiteral("Backspace"), Qt::Key_Backspace},
        {QStringLiteral("Delete"), Qt::Key_Delete},
        {QStringLiteral("Left"), Qt::Key_Left},
        {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral("Shift+Left"), Qt::ShiftModifier | Qt::Key_Left},
        {QStringLiteral("Shift+Right"), Qt::ShiftModifier | Qt::Key_Right},
        {QStringLiteral("Ctrl+Left"), Qt::ControlModifier | Qt::Key_Left},
        {QStringLiteral("Ctrl+Right"), Qt::ControlModifier | Qt::Key_Right},
        {QStringLiteral("Ctrl+Shift+Left"), Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Left},
        {QStringLiteral("Ctrl+Shift+Right"), Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Right},
        {QStringLiteral("Ctrl+Backspace"), Qt::ControlModifier | Qt::Key_Backspace},
        {QStringLiteral("Ctrl+Delete"), Qt::ControlModifier | Qt::Key_Delete},
        {QStringLiteral("Ctrl+Home"), Qt::ControlModifier | Qt::Key_Home},
        {QStringLiteral("Ctrl+End"), Qt::ControlModifier | Qt::Key_End},
        {QStringLiteral("Ctrl+A"), Qt::ControlModifier | Qt::Key_A},
        {QStringLiteral("Ctrl+C"), Qt::ControlModifier | Qt::Key_C},
        {QStringLiteral("Ctrl+X"), Qt::ControlModifier | Qt::Key_X},
        {QStringLiteral("Ctrl+V"), Qt::ControlModifier | Qt::Key_V},
        {QStringLiteral("Ctrl+Z"), Qt::ControlModifier | Qt::Key_Z},
        {QStringLiteral("Ctrl+Shift+Z"), Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z},
    };
    return map;
}

// The memo, or Qt's plain editor as the oracle, driven the same way.
class Editor
{
public:
    explicit Editor(QPlainTextEdit &edit, MemoEdit *memo = nullptr) : m_edit(edit), m_memo(memo) {}

    QString text() const { return m_memo ? m_memo->text() : m_edit.toPlainText(); }
    QTextDocument *document() const { return m_edit.document(); }

    // The cursor as places in the text.
    std::pair<qsizetype, qsizetype> selection() const
    {
        const QTextCursor c = m_edit.textCursor();
        return {textAt(c.anchor()), textAt(c.position())};
    }

    void act(const Step &step)
    {
        if (step.position >= 0) {
            QTextCursor cursor(document());
            cursor.setPosition(documentAt(step.anchor >= 0 ? step.anchor : step.position));
            cursor.setPosition(documentAt(step.position), QTextCursor::KeepAnchor);
            m_edit.setTextCursor(cursor);
        }
        const QString typed = QStringLiteral("type:");
        const QString pasted = QStringLiteral("paste:");
        if (keys().contains(step.action)) {
            const QKeyCombination key = keys().value(step.action);
            QTest::keyClick(&m_edit, key.key(), key.keyboardModifiers());
        } else if (step.action.startsWith(typed)) {
            for (const QChar ch : step.action.mid(typed.size()))
                QTest::sendKeyEvent(QTest::Click, &m_edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        } else if (step.action.startsWith(pasted)) {
            QApplication::clipboard()->setText(step.action.mid(pasted.size()));
            QTest::keyClick(&m_edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            qFatal("unknown step %s", qPrintable(step.action));
        }
    }

private:
    int documentAt(qsizetype at) const
    {
        return m_memo ? MemoEdit::documentPosition(document(), at) : static_cast<int>(at);
    }
    qsizetype textAt(int at) const { return m_memo ? MemoEdit::textPosition(document(), at) : at; }

    QPlainTextEdit &m_edit;
    MemoEdit *m_memo;
};

// The memo and the plain editor side by side, each step done to both and
// the texts, the cursors and the clipboard compared after it.
class Twins
{
public:
    // ownDocument: the memo shows the text in a document made for it, as
    // the main window shows each entry, instead of through setText().
    Twins(const QString &text, qsizetype longest, qsizetype piece, qsizetype lines, bool ownDocument = false)
        : m_plain(m_plainEdit), m_memo(m_memoEdit, &m_memoEdit)
    {
        m_memoEdit.setPieceLimits(longest, piece, lines);
        m_plainEdit.setPlainText(text);
        if (ownDocument)
            m_memoEdit.setDocument(m_memoEdit.newDocument(text, &m_memoEdit));
        else
            m_memoEdit.setText(text);
        m_plainEdit.show();
        m_memoEdit.show();
    }

    MemoEdit &memo() { return m_memoEdit; }

    // Empty when both agree, else what differs.
    QString step(const Step &step)
    {
        const QString sentinel = QStringLiteral("(clipboard before the step)");
        const bool copies = step.action == QLatin1String("Ctrl+C") || step.action == QLatin1String("Ctrl+X");
        const QString clipboard = copies ? sentinel : QApplication::clipboard()->text();
        QApplication::clipboard()->setText(clipboard);
        m_plain.act(step);
        const QString plainClip = QApplication::clipboard()->text();
        QApplication::clipboard()->setText(clipboard);
        m_memo.act(step);
        if (qEnvironmentVariableIsSet("MEMO_TRACE"))
            qDebug().noquote() << describe({step}) << shownBlocks() << m_plain.text().size()
                               << m_plain.document()->availableUndoSteps()
                               << m_memo.document()->availableUndoSteps();
        const QString memoClip = QApplication::clipboard()->text();
        if (plainClip != memoClip)
            return QStringLiteral("clipboard: plain \"%1\", memo \"%2\"")
                .arg(shortened(plainClip), shortened(memoClip));
        return compare(!undoes(step));
    }

    // Qt puts the cursor after an undo or redo where its undo steps say;
    // those of a paste cut into pieces say the paste's start. The step
    // after one puts the cursor itself.
    static bool undoes(const Step &step)
    {
        return step.action == QLatin1String("Ctrl+Z") || step.action == QLatin1String("Ctrl+Shift+Z");
    }

    QString compare(bool cursors = true) const
    {
        const QString plain = m_plain.text();
        const QString memo = m_memo.text();
        if (plain != memo)
            return QStringLiteral("text: plain \"%1\", memo \"%2\" in blocks %3")
                .arg(shortened(plain), shortened(memo), shownBlocks());
        if (m_memoEdit.textLength() != memo.size())
            return QStringLiteral("textLength %1, text %2").arg(m_memoEdit.textLength()).arg(memo.size());
        if (cursors && m_plain.selection() != m_memo.selection())
            return QStringLiteral("cursor: plain %1-%2, memo %3-%4")
                .arg(m_plain.selection().first)
                .arg(m_plain.selection().second)
                .arg(m_memo.selection().first)
                .arg(m_memo.selection().second);
        return {};
    }

    // The memo's blocks, "^" before those that start a piece.
    QString shownBlocks() const
    {
        QStringList out;
        for (QTextBlock block = m_memoEdit.document()->begin(); block.isValid(); block = block.next()) {
            const bool piece =
                block.previous().isValid() && block.charFormat().hasProperty(QTextFormat::UserProperty + 1);
            out << (piece ? QStringLiteral("^") : QString()) + shortened(block.text());
        }
        return out.join(QLatin1Char('|'));
    }

    // Undoes everything in both, then redoes it, comparing the texts at
    // the end of each; the bound ends a history that never empties. How
    // many keys that takes may differ: Qt's own Return over a selection
    // sometimes leaves steps that change nothing.
    QString undoAndRedoAll()
    {
        for (const bool undo : {true, false}) {
            for (QPlainTextEdit *edit : std::initializer_list<QPlainTextEdit *>{&m_plainEdit, &m_memoEdit}) {
                for (int n = 0; n < 100000; ++n) {
                    const QTextDocument *doc = edit->document();
                    if (undo ? !doc->isUndoAvailable() : !doc->isRedoAvailable())
                        break;
                    QTest::keyClick(edit, Qt::Key_Z,
                                    undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
                }
            }
            if (const QString differs = compare(false); !differs.isEmpty())
                return (undo ? QStringLiteral("undone: ") : QStringLiteral("redone: ")) + differs;
        }
        return {};
    }

private:
    QPlainTextEdit m_plainEdit;
    MemoEdit m_memoEdit;
    Editor m_plain;
    Editor m_memo;
};

// Runs count steps, each made by next from the memo as it then is, on
// both; the first difference, with the steps that led to it.
QString runTwins(Twins &twins, qsizetype count, const std::function<Step(qsizetype)> &next)
{
    if (const QString differs = twins.compare(); !differs.isEmpty())
        return QStringLiteral("after setText: ") + differs;
    QList<Step> done;
    const auto lastSteps = [&done] {
        return QStringLiteral("[%1%2]").arg(done.size() > 8 ? QStringLiteral("…, ") : QString(),
                                            describe(done.mid(std::max<qsizetype>(0, done.size() - 8))));
    };
    for (qsizetype i = 0; i < count; ++i) {
        done << next(i);
        if (const QString differs = twins.step(done.last()); !differs.isEmpty())
            return QStringLiteral("step %1 of %2: %3").arg(i + 1).arg(lastSteps(), differs);
    }
    if (const QString differs = twins.undoAndRedoAll(); !differs.isEmpty())
        return QStringLiteral("after %1: %2").arg(lastSteps(), differs);
    return {};
}

// Random steps, biased to the places where the memo differs from one
// block per line: next to the breaks between pieces and lines.
class RandomSteps
{
public:
    explicit RandomSteps(quint32 seed) : m_random(seed) {}

    Step next(const MemoEdit &memo)
    {
        const qsizetype length = memo.textLength();
        Step step{-1, -1, action()};
        const bool afterUndo = std::exchange(m_undid, Twins::undoes(step));
        if (bounded(10) < 5 || afterUndo) {
            step.position = near(memo, length);
            step.anchor = bounded(3) == 0 ? near(memo, length) : step.position;
        }
        return step;
    }

private:
    int bounded(int n) { return static_cast<int>(m_random.bounded(n)); }

    // A place in the text, mostly close to the start of a block.
    qsizetype near(const MemoEdit &memo, qsizetype length)
    {
        const QTextDocument *doc = memo.document();
        if (bounded(4) == 0 || doc->blockCount() < 2)
            return bounded(static_cast<int>(length + 1));
        const QTextBlock block = doc->findBlockByNumber(bounded(doc->blockCount()));
        const qsizetype at = MemoEdit::textPosition(doc, block.position()) + bounded(7) - 3;
        return std::clamp<qsizetype>(at, 0, length);
    }

    QString action()
    {
        static const QStringList keyNames{
            "Return",           "Backspace",      "Delete",      "Left",       "Right",
            "Shift+Left",       "Shift+Right",    "Ctrl+Left",   "Ctrl+Right", "Ctrl+Shift+Left",
            "Ctrl+Shift+Right", "Ctrl+Backspace", "Ctrl+Delete", "Ctrl+Home",  "Ctrl+End",
            "Ctrl+C",           "Ctrl+X",         "Ctrl+V",      "Ctrl+Z",     "Ctrl+Shift+Z"};
        static const QStringList pastes{"", "q", "1\n2", "r\r\ns\r\n", "\n", "a b.c", "x\ry", "tuvwxyz0123"};
        static const QString typed = QStringLiteral("ab .-\tあｶﾞ");
        const int r = bounded(20);
        if (r < 6) {
            QString text;
            for (int n = 1 + bounded(3); n > 0; --n)
                text += typed.at(bounded(static_cast<int>(typed.size())));
            return QStringLiteral("type:") + text;
        }
        if (r < 8)
            return QStringLiteral("paste:") + pastes.at(bounded(static_cast<int>(pastes.size())));
        return keyNames.at(bounded(static_cast<int>(keyNames.size())));
    }

    QRandomGenerator m_random;
    bool m_undid = false;
};

QString randomText(QRandomGenerator &random, qsizetype length)
{
    static const QString alphabet = QStringLiteral("aaaaabbbcc   ..--\n\nあｶﾞ");
    QString text;
    for (qsizetype i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(static_cast<int>(alphabet.size())));
    return text;
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TestMemoEdit : public QObject
{
    Q_OBJECT

    // Pieces of a few characters: a paragraph of more than 6 is shown in
    // pieces of 4, a text of 4 lines or more with lines grouped.
    static constexpr qsizetype longest = 6;
    static constexpr qsizetype piece = 4;
    static constexpr qsizetype lines = 4;

private Q_SLOTS:
    // Where a paragraph is cut: after a blank near a piece's end, else at
    // the piece's length, never inside a character; a paragraph of the
    // longest length stays whole. A text of many lines (here three) holds
    // as many in a block as fit in a piece, joined by line separators.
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
        QTest::newRow("a voiced mark stays with its kana")
            << QString(15, QLatin1Char('x')) + QStringLiteral("ｶﾞxxxxx")
            << QStringList{QString(15, QLatin1Char('x')), QStringLiteral("ｶﾞxxxxx")};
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
        QCOMPARE(memo.textLength(), text.size());
    }

    // The listeners hear of a new text once, when it reads whole, and no
    // edit of it.
    void setTextIsOneChange()
    {
        MemoEdit memo;
        memo.setPieceLimits(longest, piece);
        memo.setText(QStringLiteral("old text"));
        const QString text = QStringLiteral("aaaabbbbcc\nline\nddddeeeeff");
        QStringList heard;
        connect(&memo, &QPlainTextEdit::textChanged, &memo, [&] { heard << memo.text(); });
        QSignalSpy edits(&memo, &MemoEdit::textEdited);
        memo.setText(text);
        QCOMPARE(heard, QStringList{text});
        QCOMPARE(edits.size(), 0);
        QVERIFY(!memo.document()->isUndoAvailable());
        QCOMPARE(memo.textCursor().position(), 0);
    }

    // The memo against Qt's plain editor holding the same text, the same
    // steps at the same places: the same text and cursor after each step,
    // after undoing everything and after redoing it. Each row is a way the
    // text once came out otherwise.
    void likeThePlainEditor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("small");
        QTest::addColumn<QList<Step>>("steps");
        const QString x20k(20000, QLatin1Char('x'));
        const QString first = QStringLiteral("first\n") + x20k;
        // "first\nxxxxxxxxxx" at the small limits: line 2 in the pieces
        // xxxx, xxxx, xx.
        const QString smallFirst = QStringLiteral("first\nxxxxxxxxxx");
        const auto row = [](const char *name, const QString &text, bool small, const QList<Step> &steps) {
            QTest::newRow(name) << text << small << steps;
        };
        row("a selection from a line's start into a later piece, deleted", first, false,
            {{6, 6 + 9000, "Delete"}});
        row("the same, typed over", first, false, {{6, 6 + 9000, "type:hello"}});
        row("the same, Backspace", smallFirst, true, {{6, 12, "Backspace"}});
        row("from the end back to the last piece's start, deleted", smallFirst, true, {{16, 14, "Delete"}});
        row("Return over a selection", smallFirst, true, {{3, 11, "Return"}});
        row("a paste of lines inside a later piece", smallFirst, true, {{-1, 13, "paste:1\n2\n3\n4\n5"}});
        row("Return then Backspace at a piece's start", smallFirst, true,
            {{-1, 10, "Return"}, {-1, -1, "Backspace"}});
        row("Return, Left, Delete at a piece's start", smallFirst, true,
            {{-1, 10, "Return"}, {-1, -1, "Left"}, {-1, -1, "Delete"}});
        row("Return, type, Backspace twice at a piece's start", smallFirst, true,
            {{-1, 10, "Return"}, {-1, -1, "type:z"}, {-1, -1, "Backspace"}, {-1, -1, "Backspace"}});
        row("a piece emptied, typed into, Return, then the break before it deleted", smallFirst, true,
            {{10, 14, "Delete"}, {-1, -1, "type:z"}, {-1, -1, "Return"}, {9, 11, "Delete"}});
        row("Return over a selection to the end, undone", QStringLiteral("ab\ncdefghij\n"), true,
            {{1, 12, "Return"}, {-1, -1, "Ctrl+Z"}});
        row("Return over a selection to the end of a piece, undone", QStringLiteral("ab\ncdefghij\nk"), true,
            {{1, 11, "Return"}, {-1, -1, "Ctrl+Z"}});
        row("Ctrl+Backspace at a piece break", QStringLiteral("ab cdefgh ij"), true,
            {{-1, 8, "Ctrl+Backspace"}});
        row("Ctrl+Delete at a piece break", QStringLiteral("ab cdefgh ij"), true, {{-1, 4, "Ctrl+Delete"}});
        row("word moves over piece breaks", QStringLiteral("ab cdefghijk lm"), true,
            {{-1, 0, "Ctrl+Right"},
             {-1, -1, "Ctrl+Right"},
             {-1, -1, "type:Z"},
             {-1, -1, "Ctrl+Left"},
             {-1, -1, "Ctrl+Shift+Left"},
             {-1, -1, "type:Y"}});
        row("Ctrl+Delete on the last word of a line among many", QStringLiteral("ab cd\nef\ngh\nij\nkl"),
            true, {{-1, 3, "Ctrl+Delete"}});
        row("Ctrl+Right at a line's end among many", QStringLiteral("ab cd\nef\ngh\nij\nkl"), true,
            {{-1, 5, "Ctrl+Right"}, {-1, -1, "type:Z"}});
        row("Ctrl+Left at a line's start among many", QStringLiteral("ab cd\nef\ngh\nij\nkl"), true,
            {{-1, 6, "Ctrl+Left"}, {-1, -1, "type:Z"}});
        row("Shift+Left then Left next to a break", smallFirst, true,
            {{-1, 10, "Shift+Left"}, {-1, -1, "Left"}, {-1, -1, "type:Z"}});
        row("an empty paste over a selection", smallFirst, true, {{7, 13, "paste:"}});
        row("a copy of a selection of nothing but a piece break", smallFirst, true,
            {{10, 10, "Shift+Left"}, {-1, -1, "Ctrl+C"}, {-1, -1, "Ctrl+V"}});
        row("undo, an empty paste, redo", smallFirst, true,
            {{-1, 10, "type:z"}, {-1, -1, "Ctrl+Z"}, {7, 13, "paste:"}, {-1, -1, "Ctrl+Shift+Z"}});
        QString crlfLines;
        for (int i = 0; i < 10000; ++i)
            crlfLines += QStringLiteral("line %1\r\n").arg(i);
        row("a paste of 10,000 CR LF lines", QStringLiteral("before\nafter"), false,
            {{-1, 7, "paste:" + crlfLines}, {-1, 12, "Backspace"}});
        row("a paste of a long line over lines", QStringLiteral("one\ntwo\nthree"), false,
            {{2, 9, "paste:" + x20k}, {-1, 9000, "Return"}});
    }
    void likeThePlainEditor()
    {
        QFETCH(QString, text);
        QFETCH(bool, small);
        QFETCH(QList<Step>, steps);
        Twins twins(text, small ? longest : MemoEdit::longestParagraph, small ? piece : MemoEdit::pieceLength,
                    small ? lines : MemoEdit::manyLines);
        const QString differs = runTwins(twins, steps.size(), [&steps](qsizetype i) { return steps.at(i); });
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // Random steps from fixed seeds, at small limits and at the real ones.
    void randomStepsLikeThePlainEditor_data()
    {
        QTest::addColumn<bool>("small");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("ownDocument");
        for (quint32 seed = 1; seed <= 40; ++seed)
            QTest::addRow("small limits, seed %u", seed) << true << seed << 120 << false;
        for (quint32 seed = 101; seed <= 104; ++seed)
            QTest::addRow("real limits, seed %u", seed) << false << seed << 150 << false;
        // Shown as the main window shows an entry: a document of its own.
        for (quint32 seed = 201; seed <= 220; ++seed)
            QTest::addRow("own document, small limits, seed %u", seed) << true << seed << 120 << true;
        for (quint32 seed = 301; seed <= 302; ++seed)
            QTest::addRow("own document, real limits, seed %u", seed) << false << seed << 150 << true;
    }
    void randomStepsLikeThePlainEditor()
    {
        QFETCH(bool, small);
        QFETCH(quint32, seed);
        QFETCH(int, count);
        QFETCH(bool, ownDocument);
        QRandomGenerator random(seed);
        QString text;
        if (small) {
            text = randomText(random, random.bounded(40));
        } else {
            // A long line among short ones, and a text of many lines.
            text = seed % 2
                       ? randomText(random, 200).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                             QString(40000, QLatin1Char('x')) + QStringLiteral("\n") + randomText(random, 300)
                       : QStringLiteral("ab cd.\n").repeated(MemoEdit::manyLines + 5);
        }
        Twins twins(text, small ? longest : MemoEdit::longestParagraph, small ? piece : MemoEdit::pieceLength,
                    small ? lines : MemoEdit::manyLines, ownDocument);
        RandomSteps steps(seed);
        const QString differs = runTwins(twins, count, [&](qsizetype) { return steps.next(twins.memo()); });
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // Each edit is heard as the part of the text it replaced, so a copy
    // kept in step by it reads as the memo's text after every step.
    void editsKeepACopyInStep()
    {
        QRandomGenerator random(7);
        MemoEdit memo;
        memo.setPieceLimits(longest, piece, lines);
        memo.show();
        QString copy = QStringLiteral("aaaa bbbbbbbbb\ncc\ndd\nee");
        memo.setText(copy);
        connect(
            &memo, &MemoEdit::textEdited, &memo,
            [&](qsizetype at, qsizetype removed, const QString &added) { copy.replace(at, removed, added); });
        RandomSteps steps(7);
        Editor editor(memo, &memo);
        for (int i = 0; i < 400; ++i) {
            const Step step = steps.next(memo);
            editor.act(step);
            QVERIFY2(copy == memo.text(), qPrintable(QStringLiteral("step %1 (%2): copy \"%3\", memo \"%4\"")
                                                         .arg(i)
                                                         .arg(describe({step}), copy, memo.text())));
        }
    }

    // A document made for the memo carries its pieces and its undo history
    // with it, to another memo and back.
    void aDocumentTakesItsTextAlong()
    {
        MemoEdit memo;
        memo.setPieceLimits(longest, piece, lines);
        memo.show();
        QTextDocument *doc = memo.newDocument(QStringLiteral("aaaabbbbcc\nline"), &memo);
        QTextDocument *other = memo.newDocument(QStringLiteral("x\ny\nz\nw\nv"), &memo);
        memo.setDocument(doc);
        QCOMPARE(memo.text(), QStringLiteral("aaaabbbbcc\nline"));
        QSignalSpy edits(&memo, &MemoEdit::textEdited);
        Editor(memo, &memo).act({5, 12, "Delete"});
        QCOMPARE(memo.text(), QStringLiteral("aaaabine"));
        memo.setDocument(other);
        QCOMPARE(memo.text(), QStringLiteral("x\ny\nz\nw\nv"));
        Editor(memo, &memo).act({-1, 3, "Ctrl+Delete"});
        QCOMPARE(memo.text(), QStringLiteral("x\nyz\nw\nv"));
        memo.setDocument(doc);
        QCOMPARE(memo.text(), QStringLiteral("aaaabine"));
        memo.undo();
        QCOMPARE(memo.text(), QStringLiteral("aaaabbbbcc\nline"));
        QCOMPARE(edits.size(), 3);
        QCOMPARE(MemoEdit::textOf(other), QStringLiteral("x\nyz\nw\nv"));
    }

    // A character code page 932 cannot hold is refused where it is typed,
    // and only it: never a look-alike that matches it without case, and
    // the typing before it stays one undo step.
    void typedRefusalsTakeOnlyThemselves_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refused");
        QTest::newRow("long s") << QStringLiteral("Stack trace: kiss SKK fails") << QStringLiteral("ſ");
        QTest::newRow("Kelvin") << QStringLiteral("kK look") << QStringLiteral("\u212a");
        QTest::newRow("final sigma") << QStringLiteral("σΣ") << QStringLiteral("ς");
        QTest::newRow("micro") << QStringLiteral("μΜ") << QStringLiteral("µ");
        QTest::newRow("ohm") << QStringLiteral("ωΩ") << QStringLiteral("\u2126");
        QTest::newRow("curled beta") << QStringLiteral("βΒ") << QStringLiteral("ϐ");
        QTest::newRow("script theta") << QStringLiteral("θΘ") << QStringLiteral("ϑ");
        QTest::newRow("a with ring") << QStringLiteral("Åland") << QStringLiteral("å");
    }
    void typedRefusalsTakeOnlyThemselves()
    {
        QFETCH(QString, text);
        QFETCH(QString, refused);
        MemoEdit memo;
        memo.show();
        memo.setText(text);
        QSignalSpy refusals(&memo, &MemoEdit::refused);
        Editor editor(memo, &memo);
        editor.act({-1, 2, "type:xy"});
        editor.act({-1, -1, "type:" + refused});
        editor.act({-1, -1, "type:z"});
        QCOMPARE(memo.text(), QString(text).insert(2, QStringLiteral("xyz")));
        QCOMPARE(refusals.size(), 1);
        QCOMPARE(refusals.at(0).at(0).toString(), refused);
        QCOMPARE(refusals.at(0).at(1).toBool(), false);
        memo.undo();
        QCOMPARE(memo.text(), text);
    }

    // A paste loses only what code page 932 cannot hold, says so, and is
    // undone in one step.
    void aPasteLeavesOutWhatCannotBeStored_data()
    {
        QTest::addColumn<qsizetype>("longestLine");
        QTest::newRow("short") << MemoEdit::longestParagraph;
        QTest::newRow("in pieces") << qsizetype(6);
    }
    void aPasteLeavesOutWhatCannotBeStored()
    {
        QFETCH(qsizetype, longestLine);
        MemoEdit memo;
        memo.setPieceLimits(longestLine, 4, lines);
        memo.show();
        memo.setText(QStringLiteral("ss"));
        QSignalSpy refusals(&memo, &MemoEdit::refused);
        Editor editor(memo, &memo);
        editor.act({-1, 1, QStringLiteral("paste:naïve ✅ SKK ſ\nok")});
        QCOMPARE(memo.text(), QStringLiteral("snave  SKK \noks"));
        QCOMPARE(refusals.size(), 1);
        QCOMPARE(refusals.at(0).at(0).toString(), QStringLiteral("ï✅ſ"));
        QCOMPARE(refusals.at(0).at(1).toBool(), true);
        memo.undo();
        QCOMPARE(memo.text(), QStringLiteral("ss"));
    }
};

QB_TEST_MAIN(TestMemoEdit)
#include "tst_memoedit.moc"
