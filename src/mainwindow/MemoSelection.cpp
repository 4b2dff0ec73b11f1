#include "MemoSelection.h"

#include "LineBreaks.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The place in the document of each of the two places in text (the memo's
// text with LF). A document shown in pieces has a break more at the end of
// each piece, where the text goes on: such a break is stepped over.
std::pair<int, int> documentPlaces(const QTextDocument &document, const QString &text, qsizetype from,
                                   qsizetype to)
{
    if (document.characterCount() - 1 == text.size())
        return {int(from), int(to)};
    const QString shown = document.toPlainText();
    int at = 0;
    int fromAt = 0;
    for (qsizetype i = 0; i < to; ++i) {
        while (at < shown.size() && shown[at] == QLatin1Char('\n') && text[i] != QLatin1Char('\n'))
            ++at;
        if (i == from)
            fromAt = at;
        ++at;
    }
    return {fromAt, at};
}

} // namespace

void selectInMemo(QPlainTextEdit &memo, const QString &entryText, qsizetype from, qsizetype length)
{
    if (from < 0 || length <= 0 || from + length > entryText.size())
        return;
    // Places in the text with LF: what comes before them, converted.
    const qsizetype lfFrom = LineBreaks::toLf(entryText.left(from)).size();
    const qsizetype lfTo = LineBreaks::toLf(entryText.left(from + length)).size();
    const QString lfText = LineBreaks::toLf(entryText);
    const auto [start, end] = documentPlaces(*memo.document(), lfText, lfFrom, lfTo);
    QTextCursor cursor(memo.document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    memo.ensureCursorVisible();
}
