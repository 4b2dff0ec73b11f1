#include "MemoWrap.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace {

bool blocksHaveLongRun(QTextDocument *doc, int from, int to)
{
    const QTextBlock last = doc->findBlock(to);
    for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
        if (MemoWrap::hasLongRun(b.text()))
            return true;
        if (b == last)
            break;
    }
    return false;
}

} // namespace

namespace MemoWrap {

bool hasLongRun(QStringView text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > longestRun)
            return true;
    }
    return false;
}

void prepareFor(QPlainTextEdit *memo, QStringView text)
{
    // Only towards breaking anywhere: the other way would lay out the text
    // still shown, which may be the long run, by word boundaries.
    if (memo->wordWrapMode() != QTextOption::WrapAnywhere && hasLongRun(text))
        memo->setWordWrapMode(QTextOption::WrapAnywhere);
}

void keepLinear(QPlainTextEdit *memo)
{
    // The document announces a change before it lays the text out, so the
    // new text is laid out in the mode it needs.
    QObject::connect(memo->document(), &QTextDocument::contentsChange, memo,
                     [memo](int at, int removed, int added) {
                         const bool anywhere = memo->wordWrapMode() == QTextOption::WrapAnywhere;
                         bool wanted = anywhere;
                         if (!anywhere && added > 0)
                             wanted = blocksHaveLongRun(memo->document(), at, at + added);
                         else if (anywhere && removed > 0)
                             wanted = hasLongRun(memo->document()->toPlainText());
                         if (wanted != anywhere)
                             memo->setWordWrapMode(wanted ? QTextOption::WrapAnywhere
                                                          : QTextOption::WrapAtWordBoundaryOrAnywhere);
                     });
}

} // namespace MemoWrap
