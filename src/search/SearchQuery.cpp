#include "SearchQuery.h"

#include "SearchText.h"

namespace {

bool isQuote(QChar c)
{
    // ＂ is folded to " already; the typographic pair is what many input
    // methods give for a double quote.
    return c == QLatin1Char('"') || c == QChar(0x201C) || c == QChar(0x201D);
}

} // namespace

SearchQuery::SearchQuery(QStringView typed)
{
    const QString folded = SearchText::fold(typed);
    const QChar blank = QLatin1Char(' ');
    qsizetype i = 0;
    while (i < folded.size()) {
        if (folded[i] == blank) {
            ++i;
            continue;
        }
        qsizetype end = i;
        qsizetype next = 0;
        if (isQuote(folded[i])) {
            // An unclosed quote runs to the end of what was typed.
            ++i;
            end = i;
            while (end < folded.size() && !isQuote(folded[end]))
                ++end;
            next = end + 1;
        } else {
            while (end < folded.size() && folded[end] != blank && !isQuote(folded[end]))
                ++end;
            next = end;
        }
        const QString term = folded.mid(i, end - i).trimmed();
        if (!term.isEmpty() && !m_terms.contains(term))
            m_terms.append(term);
        i = next;
    }
}

bool SearchQuery::foundIn(QStringView folded, QStringView alsoFolded) const
{
    if (m_terms.isEmpty())
        return false;
    for (const QString &term : m_terms)
        if (!folded.contains(term) && !alsoFolded.contains(term))
            return false;
    return true;
}

std::optional<SearchQuery::Span> SearchQuery::firstIn(QStringView folded) const
{
    std::optional<Span> first;
    for (const QString &term : m_terms) {
        // Only the text before the best place so far can hold a better one.
        const qsizetype limit = first ? first->from + term.size() : folded.size();
        const qsizetype at = folded.first(std::min(limit, folded.size())).indexOf(term);
        if (at < 0)
            continue;
        if (!first || at < first->from || (at == first->from && term.size() > first->length))
            first = Span{at, term.size()};
    }
    return first;
}
