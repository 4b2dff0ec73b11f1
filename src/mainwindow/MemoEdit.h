#pragma once

#include <QPlainTextEdit>

class QTextBlock;

// The memo of an entry. Qt lays a paragraph out whole, at a cost in time and
// memory that grows with its length, and word wrapping costs the square of
// the length of a run without blanks: a pasted dump of ten megabytes on one
// line took seconds to show and hundreds of megabytes to hold. A paragraph
// longer than longestParagraph is therefore shown as pieces, each a block of
// its own that is laid out only when it comes into view. The breaks between
// the pieces are on screen only: text(), copying and dragging join the
// pieces again, and the keys step and delete over a break as over nothing.
//
// A text of many lines costs Qt a block for each, a few microseconds and
// well over a hundred bytes apiece: two million short lines took nine
// seconds to show. Such a text is shown with several lines to a block,
// joined by Qt's line separator, which reads as the line break it stands
// for.
//
// A piece is marked by a number of its own in its block format. Qt gives a
// block split off by Return or a paste the format of the block it came
// from, so a block whose mark equals the mark of the block before it starts
// after a real line break.
class MemoEdit : public QPlainTextEdit
{
public:
    // Paragraphs up to this many characters are shown whole.
    static constexpr qsizetype longestParagraph = 16384;
    // Longer ones are shown as pieces of at most this many characters,
    // ending after a blank where one is near the end.
    static constexpr qsizetype pieceLength = 8192;
    // Texts of at least this many line breaks hold several lines in a
    // block, as many as fit in pieceLength characters.
    static constexpr qsizetype manyLines = 10000;

    explicit MemoEdit(QWidget *parent = nullptr);

    // The text, with '\n' between its lines, as the user sees it: a
    // character that Qt shows as a blank or a line break reads as one, as
    // with toPlainText(). setText() raises textChanged once.
    QString text() const;
    void setText(const QString &text);

    // Smaller limits, so that tests can show them with a few characters.
    void setPieceLimits(qsizetype longest, qsizetype piece, qsizetype lines = manyLines);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    bool startsPiece(const QTextBlock &block) const;
    // The text with as many of its lines to a block as fit in a piece.
    QString linesGrouped(const QString &text) const;
    // Shows every paragraph that touches [from, to] and is too long in
    // pieces; part of the edit under way.
    void splitLongParagraphs(QTextCursor &cursor, int from, int to);
    // The text of the document range, the breaks between pieces left out.
    QString textOf(int from, int to) const;
    // text, the document's characters from position from on, without the
    // breaks between pieces.
    QString withoutPieceBreaks(QString text, int from) const;

    qsizetype m_longest = longestParagraph;
    qsizetype m_piece = pieceLength;
    qsizetype m_manyLines = manyLines;
    // The last number given to a piece.
    qint64 m_lastPiece = 0;
    // A document without pieces reads as Qt reads it.
    bool m_hasPieces = false;
};
