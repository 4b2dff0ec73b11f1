#pragma once

#include <QPlainTextEdit>

class QTextBlock;

// The memo of an entry, and the view of a long report. Its text is, after
// every edit, the text a plain QPlainTextEdit would hold after the same
// keys, mouse actions and clipboard steps; only what is drawn differs.
//
// Qt lays a paragraph out whole, at a cost in time and memory that grows
// with its length: a pasted dump of ten megabytes on one line took seconds
// to show and hundreds of megabytes to hold. A paragraph longer than
// longestParagraph is therefore shown as pieces, each a block of its own
// that is laid out only when it comes into view. The break between two
// pieces is a block separator whose character format carries a mark; every
// other separator is a line break of the text. The mark belongs to that
// one character, so Qt's undo and redo bring it back with the character and
// no edit can copy it to another: the memo makes sure no new text is
// written in a marked format.
//
// A text of many lines costs Qt a block for each, a few microseconds and
// well over a hundred bytes apiece: two million short lines took nine
// seconds to show. Such a text is shown with several lines to a block,
// joined by Qt's line separator, which reads as the line break it stands
// for; the word keys treat it as the end of a line, as they would a block's.
//
// Everything the memo knows of a text lives in its QTextDocument (the marks,
// and whether its line separators stand for lines), so one memo can show
// several texts in turn, each with its own undo history: make each with
// newDocument() and show it with setDocument().
class MemoEdit : public QPlainTextEdit
{
    Q_OBJECT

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

    // The one way in and the one way out: the text, with '\n' between its
    // lines (a character Qt shows as a blank or a line break reads as one,
    // as with QPlainTextEdit::toPlainText()). setText() raises textChanged
    // once, clears the undo history and raises no textEdited.
    QString text() const;
    void setText(const QString &text);
    // text().size(), without reading the text.
    qsizetype textLength() const;

    // A document holding text as this memo shows it, owned by parent, and
    // the text of any such document.
    QTextDocument *newDocument(const QString &text, QObject *parent) const;
    static QString textOf(const QTextDocument *document);
    // Shows document, with its own text and undo history. As with
    // QPlainTextEdit, a document the memo itself made is deleted when
    // another takes its place; one from newDocument() belongs to its parent.
    void setDocument(QTextDocument *document);

    // Between the memo's text and the document's positions: a place in the
    // text is the count of characters before it.
    static int documentPosition(const QTextDocument *document, qsizetype textPosition);
    static qsizetype textPosition(const QTextDocument *document, int documentPosition);

    // Smaller limits, so that tests can show them with a few characters.
    void setPieceLimits(qsizetype longest, qsizetype piece, qsizetype lines = manyLines);

Q_SIGNALS:
    // An edit by the user (or undo, redo) replaced removed characters of
    // the text at at by added, so a copy of the text can follow each edit
    // without reading it whole.
    void textEdited(qsizetype at, qsizetype removed, const QString &added);
    // Characters code page 932 cannot hold were left out of what was typed
    // or pasted; each is listed once.
    void refused(const QString &characters, bool pasted);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // The memo's text is read and set through text() and setText() only.
    using QPlainTextEdit::setPlainText;
    using QPlainTextEdit::toPlainText;

    struct Limits
    {
        qsizetype longest;
        qsizetype piece;
        qsizetype manyLines;
    };

    // Writes text into cursor's place as shown: lines grouped when there
    // are many, long paragraphs in pieces. Part of the caller's edit.
    static void insertShown(QTextCursor &cursor, const QString &text, const Limits &limits);
    void onContentsChange(int at, int removed, int added);
    void listenTo(QTextDocument *document);
    // Keeps the marks of piece breaks out of what is typed next.
    void typeInPlainFormat();
    bool wordKey(QKeyEvent *event);
    void stepOverPieceBreaks(QKeyEvent *event);
    void refuse(const QString &characters, bool pasted);

    Limits m_limits{longestParagraph, pieceLength, manyLines};
    // setText() under way: its change is no edit.
    bool m_setting = false;
};
