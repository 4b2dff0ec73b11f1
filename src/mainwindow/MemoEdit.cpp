/*
 * Shows very long texts in a plain text editor by cutting long paragraphs into marked blocks and
 * joining short lines into shared ones, and undoes the cuts whenever text is read out. setText()
 * and insertFromMimeData() bring text in and let splitLongParagraphs() set the marks; text() and
 * textOf() take it out through withoutPieceBreaks(). All of them rely on startsPiece() to tell a
 * cut from a real line break. The constructor's handler keeps that test true after edits, and
 * m_hasPieces switches the whole machinery off for ordinary texts.
 */
#include "MemoEdit.h"

#include "InputGuard.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr int pieceProperty = QTextFormat::UserProperty + 1;

// A block without the property reads as 0, so 0 means no mark; the numbers given out start at 1.
qint64 pieceMark(const QTextBlock &block)
{
    return block.blockFormat().property(pieceProperty).toLongLong();
}

bool hasParagraphLongerThan(QStringView text, qsizetype longest)
{
    qsizetype start = 0;
    // The end itself is included, so the empty line after a final break is looked at too; start
    // then passes the size and the loop ends.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        if (end - start > longest)
            return true;
        start = end + 1;
    }
    return false;
}

// Where the pieces of a paragraph end: after piece characters, or after the
// last blank in the piece's last eighth, so that words stay whole where they
// can.
QList<qsizetype> pieceEnds(QStringView paragraph, qsizetype piece)
{
    // The end of the last piece is not listed, so a paragraph that fits gives an empty list. With
    // piece 16, a paragraph of 20 characters and a blank at index 14, the places 16 and 15 are
    // tried, the cut falls at 15 and the remaining 5 characters need none. piece must be at least
    // 1, or start would not advance.
    QList<qsizetype> ends;
    qsizetype start = 0;
    while (paragraph.size() - start > piece) {
        qsizetype end = start + piece;
        for (qsizetype at = end; at > end - piece / 8 && at > start + 1; --at) {
            if (paragraph[at - 1].isSpace()) {
                end = at;
                break;
            }
        }
        ends.append(end);
        start = end;
    }
    return ends;
}

} // namespace

MemoEdit::MemoEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    // Return or a paste inside a piece gives the new block the piece's mark:
    // such a block starts after a real line break and loses the mark, in
    // the same undo step as the edit that made it.
    connect(document(), &QTextDocument::contentsChange, this, [this](int at, int, int added) {
        if (!m_hasPieces)
            return;
        QTextDocument *doc = document();
        QTextBlock block = doc->findBlock(at);
        // The block holding the end of the insertion is checked as well, since it may have been
        // split off with a copied mark. If that position lies past the document, last is invalid
        // and the loop runs to the final block.
        const QTextBlock last = doc->findBlock(at + added);
        qint64 before = block.previous().isValid() ? pieceMark(block.previous()) : 0;
        QTextCursor fix;
        for (; block.isValid(); block = block.next()) {
            const qint64 mark = pieceMark(block);
            if (mark != 0 && mark == before) {
                if (fix.isNull()) {
                    fix = QTextCursor(doc);
                    fix.joinPreviousEditBlock();
                }
                QTextBlockFormat format = block.blockFormat();
                format.clearProperty(pieceProperty);
                fix.setPosition(block.position());
                fix.setBlockFormat(format);
            }
            // This is the mark as read, not as cleared: in a run of 3, 3, 3 the second and third
            // blocks both lose theirs.
            before = mark;
            if (block == last)
                break;
        }
        if (!fix.isNull())
            fix.endEditBlock();
    });
}

// Only later calls of setText() and later pastes use the new limits; the text on show is not cut
// again.
void MemoEdit::setPieceLimits(qsizetype longest, qsizetype piece, qsizetype lines)
{
    m_longest = longest;
    m_piece = piece;
    m_manyLines = lines;
}

// Only the kind of break changes, never the length. With m_piece 8, "abc\nde\nfghi" keeps "abc"
// and "de" in one block of 6 characters, while adding "fghi" would make 11, so the second break
// stays a real one.
QString MemoEdit::linesGrouped(const QString &text) const
{
    QString shown = text;
    qsizetype blockStart = 0;
    for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0;
         at = text.indexOf(QLatin1Char('\n'), at + 1)) {
        const qsizetype next = text.indexOf(QLatin1Char('\n'), at + 1);
        const qsizetype lineEnd = next < 0 ? text.size() : next;
        // A new block when the next line would make this one too long.
        if (lineEnd - blockStart > m_piece)
            blockStart = at + 1;
        else
            shown[at] = QChar::LineSeparator;
    }
    return shown;
}

bool MemoEdit::startsPiece(const QTextBlock &block) const
{
    if (!m_hasPieces)
        return false;
    const QTextBlock previous = block.previous();
    const qint64 mark = pieceMark(block);
    return previous.isValid() && mark != 0 && mark != pieceMark(previous);
}

QString MemoEdit::withoutPieceBreaks(QString text, int from) const
{
    if (!m_hasPieces)
        return text;
    // The document holds one character for each break between pieces,
    // where it keeps a line break; they go, in one pass.
    const int to = from + static_cast<int>(text.size());
    // data() comes before constData() because it may detach the string; taken the other way round,
    // the two pointers could refer to different buffers.
    QChar *out = text.data();
    const QChar *taken = text.constData();
    // The break before the block that holds from lies outside the range, so the walk starts one
    // block later. A block at position to still counts, as its break is the last character of
    // text.
    for (QTextBlock block = document()->findBlock(from).next(); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (!startsPiece(block))
            continue;
        const QChar *pieceBreak = text.constData() + (block.position() - 1 - from);
        out = std::copy(taken, pieceBreak, out);
        taken = pieceBreak + 1;
    }
    out = std::copy(taken, text.constData() + text.size(), out);
    text.truncate(out - text.constData());
    return text;
}

QString MemoEdit::textOf(int from, int to) const
{
    QTextCursor range(document());
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    // The breaks go first, while each selected character still stands for one document position;
    // withoutPieceBreaks() computes its places from that.
    return InputGuard::plainText(withoutPieceBreaks(range.selectedText(), from));
}

QString MemoEdit::text() const
{
    return withoutPieceBreaks(toPlainText(), 0);
}

void MemoEdit::setText(const QString &text)
{
    // Cleared before the edit, so that a text without cuts is read and edited as Qt does it;
    // splitLongParagraphs() sets it again when it makes one.
    m_hasPieces = false;
    const bool manyLines = text.count(QLatin1Char('\n')) >= m_manyLines;
    if (!manyLines && !hasParagraphLongerThan(text, m_longest)) {
        setPlainText(text);
        return;
    }
    const QString shown = manyLines ? linesGrouped(text) : text;
    // One edit, so that the text is laid out once, in pieces, and its
    // listeners hear of it once, with the pieces already marked.
    QTextDocument *doc = document();
    // Turning undo off also drops the history, whose steps belong to the old text, and keeps the
    // large insertion from being recorded.
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // The one block left after the removal keeps its old format, perhaps with a mark, which the
    // inserted lines would inherit.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.insertText(shown);
    // characterCount() includes the closing separator, so the last position is one less.
    splitLongParagraphs(cursor, 0, doc->characterCount() - 1);
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
    cursor.setPosition(0);
    setTextCursor(cursor);
}

void MemoEdit::splitLongParagraphs(QTextCursor &cursor, int from, int to)
{
    QTextDocument *doc = document();
    QList<int> longStarts;
    const QTextBlock last = doc->findBlock(to);
    for (QTextBlock block = doc->findBlock(from); block.isValid(); block = block.next()) {
        // A block's length includes its separator, which is not part of the paragraph.
        if (block.length() - 1 > m_longest)
            longStarts.append(block.position());
        if (block == last)
            break;
    }
    // From the end, so that the places found stay where they were.
    std::reverse(longStarts.begin(), longStarts.end());
    for (const int start : std::as_const(longStarts)) {
        const QTextBlock block = doc->findBlock(start);
        const QList<qsizetype> ends = pieceEnds(block.text(), m_piece);
        for (auto end = ends.crbegin(); end != ends.crend(); ++end) {
            cursor.setPosition(start + static_cast<int>(*end));
            QTextBlockFormat format = block.blockFormat();
            // Numbers are not reused, so neighbouring pieces always differ. Cutting runs
            // backwards: with cuts at 100 and 200, the block at 200 gets 1 and the one at 100 gets
            // 2. The order does not matter, only that they are unequal.
            format.setProperty(pieceProperty, ++m_lastPiece);
            cursor.insertBlock(format);
            m_hasPieces = true;
        }
    }
}

void MemoEdit::keyPressEvent(QKeyEvent *event)
{
    // A break between pieces is no character: the keys that step over or
    // delete one character step over it first.
    QTextCursor cursor = textCursor();
    // Example: with pieces "abcd" and "efgh" and the caret before e, Backspace first moves the
    // caret behind d, and the base class then deletes d. With a selection the deleting keys must
    // not move the caret, since they remove what is selected.
    if (m_hasPieces && !isReadOnly()) {
        const bool back = event->key() == Qt::Key_Backspace && !cursor.hasSelection() &&
                          !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
        const bool forth = event == QKeySequence::Delete && !cursor.hasSelection();
        const bool left =
            event == QKeySequence::MoveToPreviousChar || event == QKeySequence::SelectPreviousChar;
        const bool right = event == QKeySequence::MoveToNextChar || event == QKeySequence::SelectNextChar;
        const auto mode = event == QKeySequence::SelectPreviousChar || event == QKeySequence::SelectNextChar
                              ? QTextCursor::KeepAnchor
                              : QTextCursor::MoveAnchor;
        bool moved = false;
        if (back || left) {
            // A loop, because a piece whose characters were all deleted leaves an empty block,
            // with a further break right behind it.
            while (cursor.atBlockStart() && startsPiece(cursor.block())) {
                cursor.movePosition(QTextCursor::PreviousCharacter, mode);
                moved = true;
            }
        } else if (forth || right) {
            while (cursor.atBlockEnd() && cursor.block().next().isValid() &&
                   startsPiece(cursor.block().next())) {
                cursor.movePosition(QTextCursor::NextCharacter, mode);
                moved = true;
            }
        }
        if (moved)
            setTextCursor(cursor);
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData *MemoEdit::createMimeDataFromSelection() const
{
    if (!m_hasPieces)
        return QPlainTextEdit::createMimeDataFromSelection();
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    data->setText(textOf(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void MemoEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    if (text.count(QLatin1Char('\n')) >= m_manyLines)
        text = linesGrouped(text);
    QTextCursor cursor = textCursor();
    // An upper bound that is cheap to get: it ignores line breaks in the paste and any selection
    // about to be replaced. With the limit at 16384, a block of 10000 characters has length 10001
    // and takes 6383 more. If the bound is too high, the longer way simply finds nothing to cut.
    if (cursor.block().length() + text.size() <= m_longest) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    cursor.beginEditBlock();
    // Read before the insertion, which replaces the selection and leaves the cursor behind the new
    // text.
    const int from = cursor.selectionStart();
    cursor.insertText(text);
    // A second cursor does the cutting, so that the first stays behind the pasted text; Qt shifts
    // it as breaks are inserted before it.
    QTextCursor splitter(document());
    splitLongParagraphs(splitter, from, cursor.position());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}
