#include "MemoEdit.h"

#include "InputGuard.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace {

// The mark, in its character format, of a block separator that breaks a
// paragraph into pieces.
constexpr int pieceBreakMark = QTextFormat::UserProperty + 1;

// What a document knows of itself, kept in the document so that it travels
// with it from memo to memo.
const char *const markedProperty = "memoMarked";    // may hold piece breaks or grouped lines
const char *const groupedProperty = "memoGrouped";  // its line separators stand for lines
const char *const lengthProperty = "memoLength";    // the text's length after the last change

bool isMarked(const QTextDocument *doc)
{
    return doc->property(markedProperty).toBool();
}

bool isGrouped(const QTextDocument *doc)
{
    return doc->property(groupedProperty).toBool();
}

// The separator before block is a break between pieces. A block's character
// format is the format of the separator before it.
bool startsPiece(const QTextBlock &block)
{
    return block.previous().isValid() && block.charFormat().hasProperty(pieceBreakMark);
}

bool isLineBreak(QChar c)
{
    // What QTextCursor::insertText() makes a block of (a CR LF is one).
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
           c == QChar(0xfdd0) || c == QChar(0xfdd1);
}

// Calls line(QStringView) for each line of text, as Qt reads its breaks;
// stops early when line returns false.
template<class Line>
void forEachLine(QStringView text, Line line)
{
    qsizetype start = 0;
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !isLineBreak(text[at]))
            continue;
        if (!line(text.mid(start, at - start)))
            return;
        if (at + 1 < text.size() && text[at] == QLatin1Char('\r') && text[at + 1] == QLatin1Char('\n'))
            ++at;
        start = at + 1;
    }
}

// Where the pieces of a paragraph end: after piece characters, or after the
// last blank in the piece's last eighth, so that words stay whole where they
// can; never inside a character that Qt steps over as one.
QList<qsizetype> pieceEnds(QStringView paragraph, qsizetype piece)
{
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
        // A few characters either side decide a grapheme boundary.
        const qsizetype from = std::max(start, end - 32);
        const QString around = paragraph.mid(from, std::min<qsizetype>(64, paragraph.size() - from)).toString();
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, around);
        graphemes.setPosition(end - from);
        if (!graphemes.isAtBoundary()) {
            const qsizetype earlier = graphemes.toPreviousBoundary();
            if (earlier > 0 && from + earlier > start)
                end = from + earlier;
        }
        ends.append(end);
        start = end;
    }
    return ends;
}

QTextCharFormat plainFormat(const QTextCursor &cursor)
{
    QTextCharFormat format = cursor.charFormat();
    format.clearProperty(pieceBreakMark);
    return format;
}

// Piece breaks whose separator lies before document position at.
qsizetype pieceBreaksBefore(const QTextDocument *doc, int at)
{
    if (!isMarked(doc))
        return 0;
    qsizetype count = 0;
    for (QTextBlock block = doc->begin().next(); block.isValid() && block.position() <= at; block = block.next())
        count += startsPiece(block) ? 1 : 0;
    return count;
}

qsizetype lengthOf(const QTextDocument *doc)
{
    return doc->characterCount() - 1 - pieceBreaksBefore(doc, doc->characterCount());
}

// The text of the document range [from, to), the piece breaks left out.
QString rangeText(const QTextDocument *doc, int from, int to)
{
    QTextCursor range(const_cast<QTextDocument *>(doc));
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    QString text = range.selectedText();
    if (isMarked(doc)) {
        // One character for each break between pieces goes, in one pass.
        QChar *out = text.data();
        const QChar *taken = text.constData();
        for (QTextBlock block = doc->findBlock(from).next(); block.isValid() && block.position() <= to;
             block = block.next()) {
            if (!startsPiece(block) || block.position() - 1 < from)
                continue;
            const QChar *pieceBreak = text.constData() + (block.position() - 1 - from);
            out = std::copy(taken, pieceBreak, out);
            taken = pieceBreak + 1;
        }
        out = std::copy(taken, text.constData() + text.size(), out);
        text.truncate(out - text.constData());
    }
    return InputGuard::plainText(text);
}

// The stretch of the document around a position that a word key reads: the
// line it lies in, a few pieces either side of it at first.
class LineAround
{
public:
    LineAround(const QTextDocument *doc, int position, int reach) : m_doc(doc)
    {
        const QTextBlock block = doc->findBlock(position);
        QTextBlock first = block;
        for (int n = 0; n < reach && startsPiece(first); ++n)
            first = first.previous();
        QTextBlock last = block;
        for (int n = 0; n < reach && last.next().isValid() && startsPiece(last.next()); ++n)
            last = last.next();
        m_startsLine = !startsPiece(first);
        m_endsLine = !(last.next().isValid() && startsPiece(last.next()));
        for (QTextBlock b = first;; b = b.next()) {
            m_parts.append({static_cast<int>(m_text.size()), b.position()});
            if (b == block)
                m_at = static_cast<int>(m_text.size()) + position - b.position();
            m_text += b.text();
            if (b == last) {
                m_lastEnd = b.position() + b.length() - 1;
                break;
            }
        }
        m_lineEnd = static_cast<int>(m_text.size());
        if (isGrouped(doc)) {
            // Lines that share a block end at their line separators.
            const int before = m_at > 0 ? static_cast<int>(m_text.lastIndexOf(QChar::LineSeparator, m_at - 1)) : -1;
            if (before >= 0) {
                m_lineStart = before + 1;
                m_startsLine = true;
            }
            const int after = static_cast<int>(m_text.indexOf(QChar::LineSeparator, m_at));
            if (after >= 0) {
                m_lineEnd = after;
                m_endsLine = true;
            }
        }
    }

    // Where NextWord (forward) or PreviousWord lands, as a document
    // position; -1 when the answer lies beyond what was read.
    int wordTarget(bool forward) const
    {
        const int at = m_at - m_lineStart;
        const int length = m_lineEnd - m_lineStart;
        if (forward && at == length) {
            if (!m_endsLine)
                return -1;
            // Into the next line, over its break; the end stays the end.
            const int lineEnd = m_lineEnd < m_text.size() ? characterAt(m_lineEnd) : m_lastEnd;
            return std::min(lineEnd + 1, m_doc->characterCount() - 1);
        }
        if (!forward && at == 0) {
            if (!m_startsLine)
                return -1;
            // Onto the break before the line, the start staying the start.
            return m_lineStart > 0 ? characterAt(m_lineStart - 1) : std::max(m_parts.front().second - 1, 0);
        }
        QTextLayout layout(m_text.mid(m_lineStart, length));
        const int target = forward ? layout.nextCursorPosition(at, QTextLayout::SkipWords)
                                   : layout.previousCursorPosition(at, QTextLayout::SkipWords);
        if ((forward && target == length && !m_endsLine) || (!forward && target == 0 && !m_startsLine))
            return -1;
        return m_lineStart + target < m_text.size() ? characterAt(m_lineStart + target) : m_lastEnd;
    }

private:
    // The document position of the character at index of m_text.
    int characterAt(int index) const
    {
        auto part = std::upper_bound(m_parts.cbegin(), m_parts.cend(), index,
                                     [](int i, const std::pair<int, int> &p) { return i < p.first; });
        --part;
        return part->second + index - part->first;
    }

    const QTextDocument *m_doc;
    QString m_text;
    // Where each block's text starts in m_text, and in the document.
    QList<std::pair<int, int>> m_parts;
    int m_at = 0;
    // The document position of the end of the last block read.
    int m_lastEnd = 0;
    int m_lineStart = 0;
    int m_lineEnd = 0;
    bool m_startsLine = false;
    bool m_endsLine = false;
};

int wordTarget(const QTextDocument *doc, int position, bool forward)
{
    // More pieces each time the answer lies beyond those read; at the
    // latest the whole line is read, and the answer lies in it.
    for (int reach = 2;; reach *= 4) {
        const int target = LineAround(doc, position, reach).wordTarget(forward);
        if (target >= 0)
            return target;
    }
}

} // namespace

MemoEdit::MemoEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    listenTo(document());
}

void MemoEdit::setPieceLimits(qsizetype longest, qsizetype piece, qsizetype lines)
{
    m_limits = {longest, piece, lines};
}

void MemoEdit::listenTo(QTextDocument *doc)
{
    if (!doc->property(lengthProperty).isValid())
        doc->setProperty(lengthProperty, lengthOf(doc));
    connect(doc, &QTextDocument::contentsChange, this, &MemoEdit::onContentsChange);
}

void MemoEdit::setDocument(QTextDocument *doc)
{
    if (QTextDocument *old = document())
        disconnect(old, &QTextDocument::contentsChange, this, &MemoEdit::onContentsChange);
    QPlainTextEdit::setDocument(doc);
    listenTo(document());
}

QString MemoEdit::textOf(const QTextDocument *doc)
{
    if (!isMarked(doc))
        return doc->toPlainText();
    return rangeText(doc, 0, doc->characterCount() - 1);
}

QString MemoEdit::text() const
{
    return textOf(document());
}

qsizetype MemoEdit::textLength() const
{
    return document()->property(lengthProperty).toLongLong();
}

int MemoEdit::documentPosition(const QTextDocument *doc, qsizetype textPosition)
{
    if (!isMarked(doc))
        return static_cast<int>(textPosition);
    qsizetype pieces = 0;
    QTextBlock block = doc->begin();
    for (;; block = block.next()) {
        pieces += startsPiece(block) ? 1 : 0;
        const qsizetype end = block.position() + block.length() - 1 - pieces;
        if (textPosition <= end || !block.next().isValid())
            break;
    }
    return static_cast<int>(textPosition + pieces);
}

qsizetype MemoEdit::textPosition(const QTextDocument *doc, int documentPosition)
{
    return documentPosition - pieceBreaksBefore(doc, documentPosition);
}

void MemoEdit::insertShown(QTextCursor &cursor, const QString &text, const Limits &limits)
{
    QTextDocument *doc = cursor.document();
    qsizetype breaks = -1;
    forEachLine(text, [&](QStringView) { return ++breaks, true; });
    const bool grouped = breaks >= limits.manyLines;

    // The text as blocks: lines joined by line separators when grouped, as
    // many as fit in a piece; a long line gets blocks of its own.
    QString shown;
    shown.reserve(text.size());
    qsizetype blockLength = 0;
    bool first = true;
    forEachLine(text, [&](QStringView line) {
        if (!std::exchange(first, false)) {
            if (grouped && blockLength + 1 + line.size() <= limits.piece) {
                shown += QChar::LineSeparator;
                ++blockLength;
            } else {
                shown += QChar::ParagraphSeparator;
                blockLength = 0;
            }
        }
        shown += line;
        blockLength += line.size();
        return true;
    });

    // Where the blocks the text joins or makes are cut into pieces: in the
    // block's text before the cursor (prefix), in what comes in, or in the
    // block's text after it (suffix).
    const QTextBlock block = cursor.block();
    const int inBlock = cursor.position() - block.position();
    const qsizetype prefix = inBlock;
    const qsizetype suffix = block.length() - 1 - inBlock;
    QList<int> prefixCuts;      // document positions
    QList<int> suffixCuts;      // distances from the cursor
    QList<qsizetype> shownCuts; // places in shown
    qsizetype partStart = 0;
    const qsizetype parts = shown.count(QChar::ParagraphSeparator) + 1;
    for (qsizetype k = 0; k < parts; ++k) {
        qsizetype partEnd = shown.indexOf(QChar::ParagraphSeparator, partStart);
        if (partEnd < 0)
            partEnd = shown.size();
        const qsizetype before = k == 0 ? prefix : 0;
        const qsizetype after = k == parts - 1 ? suffix : 0;
        const qsizetype length = before + partEnd - partStart + after;
        if (length > limits.longest) {
            QString blockText;
            if (before > 0)
                blockText += block.text().left(inBlock);
            blockText += QStringView(shown).mid(partStart, partEnd - partStart);
            if (after > 0)
                blockText += block.text().mid(inBlock);
            for (const qsizetype cut : pieceEnds(blockText, limits.piece)) {
                if (cut <= before)
                    prefixCuts.append(block.position() + static_cast<int>(cut));
                else if (cut >= length - after)
                    suffixCuts.append(static_cast<int>(cut - (length - after)));
                else
                    shownCuts.append(partStart + cut - before);
            }
        }
        partStart = partEnd + 1;
    }

    QTextCharFormat format = plainFormat(cursor);
    QTextCharFormat pieceFormat = format;
    pieceFormat.setProperty(pieceBreakMark, true);
    const QTextBlockFormat blockFormat = cursor.blockFormat();
    // The cuts in the text already there first, from the last, so that the
    // text coming in is written last and typing after it joins its undo
    // step, as after any paste.
    QTextCursor cutter(doc);
    cursor.setKeepPositionOnInsert(true);
    for (auto cut = suffixCuts.crbegin(); cut != suffixCuts.crend(); ++cut) {
        cutter.setPosition(cursor.position() + *cut);
        cutter.insertBlock(blockFormat, pieceFormat);
    }
    cursor.setKeepPositionOnInsert(false);
    for (auto cut = prefixCuts.crbegin(); cut != prefixCuts.crend(); ++cut) {
        cutter.setPosition(*cut);
        cutter.insertBlock(blockFormat, pieceFormat);
    }
    // Each run of text by itself, as a paste writes it: Qt joins typing to
    // the last run's undo step only when nothing was written after it.
    qsizetype written = 0;
    auto cut = shownCuts.cbegin();
    for (;;) {
        const qsizetype lineEnd = shown.indexOf(QChar::ParagraphSeparator, written);
        const bool pieceFirst = cut != shownCuts.cend() && (lineEnd < 0 || *cut <= lineEnd);
        const qsizetype end = pieceFirst ? *cut : lineEnd < 0 ? shown.size() : lineEnd;
        if (end > written)
            cursor.insertText(shown.mid(written, end - written), format);
        if (end == shown.size() && !pieceFirst)
            break;
        cursor.insertBlock(blockFormat, pieceFirst ? pieceFormat : format);
        written = pieceFirst ? end : end + 1;
        if (pieceFirst)
            ++cut;
    }
    if (grouped)
        doc->setProperty(groupedProperty, true);
    if (grouped || !prefixCuts.isEmpty() || !suffixCuts.isEmpty() || !shownCuts.isEmpty())
        doc->setProperty(markedProperty, true);
}

QTextDocument *MemoEdit::newDocument(const QString &text, QObject *parent) const
{
    auto *doc = new QTextDocument(parent);
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
    doc->setDefaultFont(font());
    doc->setUndoRedoEnabled(false);
    // One edit, so that the text is laid out once, however many blocks it
    // makes.
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    insertShown(cursor, text, m_limits);
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
    doc->setProperty(lengthProperty, lengthOf(doc));
    return doc;
}

void MemoEdit::setText(const QString &text)
{
    QTextDocument *doc = document();
    m_setting = true;
    doc->setProperty(markedProperty, false);
    doc->setProperty(groupedProperty, false);
    bool plain = true;
    qsizetype breaks = -1;
    forEachLine(text, [&](QStringView line) {
        plain = line.size() <= m_limits.longest && ++breaks < m_limits.manyLines;
        return plain;
    });
    if (plain) {
        QPlainTextEdit::setPlainText(text);
    } else {
        // One edit, so that the text is laid out once, in pieces, and its
        // listeners hear of it once, with the pieces already marked.
        doc->setUndoRedoEnabled(false);
        QTextCursor cursor(doc);
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.setBlockFormat(QTextBlockFormat());
        cursor.setCharFormat(QTextCharFormat());
        insertShown(cursor, text, m_limits);
        cursor.endEditBlock();
        doc->setUndoRedoEnabled(true);
        setTextCursor(QTextCursor(doc));
    }
    doc->setProperty(lengthProperty, lengthOf(doc));
    m_setting = false;
}

void MemoEdit::onContentsChange(int at, int, int added)
{
    QTextDocument *doc = document();
    const int end = std::min(at + added, doc->characterCount() - 1);
    const int from = std::min(at, end);
    const qsizetype oldLength = doc->property(lengthProperty).toLongLong();
    const qsizetype length = lengthOf(doc);
    doc->setProperty(lengthProperty, length);
    if (m_setting)
        return;
    // Before from and after the range nothing changed, so the lengths tell
    // how much of the text the range held before.
    const QString inserted = rangeText(doc, from, end);
    Q_EMIT textEdited(textPosition(doc, from), oldLength - (length - inserted.size()), inserted);
}

void MemoEdit::refuse(const QString &characters, bool pasted)
{
    InputGuard::showRefusal(this, characters);
    Q_EMIT refused(characters, pasted);
}

void MemoEdit::typeInPlainFormat()
{
    // Qt gives what is typed the format of the character before the cursor,
    // which at the start of an empty piece is the piece break.
    QTextCursor cursor = textCursor();
    if (!cursor.charFormat().hasProperty(pieceBreakMark))
        return;
    if (cursor.hasSelection()) {
        // Qt reads the format at the selection's moving end: make it the
        // other one.
        const int anchor = cursor.anchor();
        cursor.setPosition(cursor.position());
        cursor.setPosition(anchor, QTextCursor::KeepAnchor);
    } else {
        cursor.setCharFormat(plainFormat(cursor));
    }
    setTextCursor(cursor);
}

bool MemoEdit::wordKey(QKeyEvent *event)
{
    const bool next = event == QKeySequence::MoveToNextWord || event == QKeySequence::SelectNextWord ||
                      event == QKeySequence::DeleteEndOfWord;
    const bool previous = event == QKeySequence::MoveToPreviousWord ||
                          event == QKeySequence::SelectPreviousWord || event == QKeySequence::DeleteStartOfWord;
    if (!next && !previous)
        return false;
    QTextCursor cursor = textCursor();
    const bool erase = event == QKeySequence::DeleteEndOfWord || event == QKeySequence::DeleteStartOfWord;
    if (!erase || !cursor.hasSelection()) {
        const bool select = erase || event == QKeySequence::SelectNextWord ||
                            event == QKeySequence::SelectPreviousWord;
        cursor.setPosition(wordTarget(document(), cursor.position(), next),
                           select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    }
    if (erase)
        cursor.removeSelectedText();
    setTextCursor(cursor);
    event->accept();
    return true;
}

void MemoEdit::stepOverPieceBreaks(QKeyEvent *event)
{
    // A break between pieces is no character: the keys that step over or
    // delete one character step over it first. With a selection, Delete
    // and Backspace take the selection and Left and Right go to its ends.
    QTextCursor cursor = textCursor();
    const bool none = !cursor.hasSelection();
    const bool back = none && event->key() == Qt::Key_Backspace &&
                      !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const bool forth = none && event == QKeySequence::Delete;
    const bool left = (none && event == QKeySequence::MoveToPreviousChar) || event == QKeySequence::SelectPreviousChar;
    const bool right = (none && event == QKeySequence::MoveToNextChar) || event == QKeySequence::SelectNextChar;
    const auto mode = event == QKeySequence::SelectPreviousChar || event == QKeySequence::SelectNextChar
                          ? QTextCursor::KeepAnchor
                          : QTextCursor::MoveAnchor;
    bool moved = false;
    if (back || left) {
        while (cursor.atBlockStart() && startsPiece(cursor.block())) {
            cursor.movePosition(QTextCursor::PreviousCharacter, mode);
            moved = true;
        }
    } else if (forth || right) {
        while (cursor.atBlockEnd() && cursor.block().next().isValid() && startsPiece(cursor.block().next())) {
            cursor.movePosition(QTextCursor::NextCharacter, mode);
            moved = true;
        }
    }
    if (moved)
        setTextCursor(cursor);
}

void MemoEdit::keyPressEvent(QKeyEvent *event)
{
    if (!isReadOnly()) {
        const QString refusedChars = InputGuard::refusedByKey(event);
        if (!refusedChars.isEmpty()) {
            refuse(refusedChars, false);
            event->accept();
            return;
        }
    }
    if (isMarked(document())) {
        const QTextCursor cursor = textCursor();
        if ((event == QKeySequence::Copy || event == QKeySequence::Cut) && cursor.hasSelection() &&
            rangeText(document(), cursor.selectionStart(), cursor.selectionEnd()).isEmpty()) {
            // Only piece breaks selected: nothing to copy, as in one line.
            event->accept();
            return;
        }
        if (!isReadOnly()) {
            if (InputGuard::typesText(event) || event == QKeySequence::InsertParagraphSeparator ||
                event == QKeySequence::InsertLineSeparator)
                typeInPlainFormat();
            if (wordKey(event))
                return;
            if (event == QKeySequence::InsertParagraphSeparator) {
                // Qt's own Return over a selection that ends at a block's
                // start loses the mark of a piece break in it on undo;
                // QTextCursor keeps it.
                QTextCursor cursor = textCursor();
                cursor.insertBlock(cursor.blockFormat(), plainFormat(cursor));
                setTextCursor(cursor);
                ensureCursorVisible();
                event->accept();
                return;
            }
            stepOverPieceBreaks(event);
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    if (isMarked(document()) && !event->commitString().isEmpty())
        typeInPlainFormat();
    const QString refusedChars = InputGuard::refusedIn(event->commitString());
    if (refusedChars.isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent kept(event->preeditString(), event->attributes());
    kept.setCommitString(InputGuard::without(event->commitString(), refusedChars), event->replacementStart(),
                         event->replacementLength());
    refuse(refusedChars, false);
    QPlainTextEdit::inputMethodEvent(&kept);
}

QMimeData *MemoEdit::createMimeDataFromSelection() const
{
    if (!isMarked(document()))
        return QPlainTextEdit::createMimeDataFromSelection();
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    data->setText(rangeText(document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void MemoEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    // An empty paste changes nothing, and keeps the selection.
    if (text.isEmpty())
        return;
    const QString refusedChars = InputGuard::refusedIn(text);
    if (!refusedChars.isEmpty()) {
        text = InputGuard::without(text, refusedChars);
        refuse(refusedChars, true);
        if (text.isEmpty())
            return;
    }
    QTextCursor cursor = textCursor();
    // Qt gives a paste the format at the cursor once the selection is gone,
    // which next to a piece break is the break's: in a document with pieces
    // the memo writes the paste itself.
    if (!isMarked(document()) && cursor.block().length() + text.size() <= m_limits.longest) {
        if (refusedChars.isEmpty()) {
            QPlainTextEdit::insertFromMimeData(source);
        } else {
            QMimeData kept;
            kept.setText(text);
            QPlainTextEdit::insertFromMimeData(&kept);
        }
        return;
    }
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertShown(cursor, text, m_limits);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}
