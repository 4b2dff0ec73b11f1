#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// What the user typed into the search, as the terms that must all be found.
// Words are separated by blanks (the ideographic one too) and may be found in
// any order; a phrase in double quotes ("…", “…” or ＂…＂) is one term, blanks
// included, found as written. Terms are folded as the texts searched are
// (SearchText::fold), so case and width never matter.
class SearchQuery
{
public:
    SearchQuery() = default;
    explicit SearchQuery(QStringView typed);

    bool isEmpty() const { return m_terms.isEmpty(); }
    const QStringList &terms() const { return m_terms; }

    // Whether every term is found in one of the folded texts or the other.
    bool foundIn(QStringView folded, QStringView alsoFolded = {}) const;

    struct Span
    {
        qsizetype from = 0;
        qsizetype length = 0;
        bool operator==(const Span &) const = default;
    };
    // The first place in a folded text where a term is found; of two terms
    // found there, the longer.
    std::optional<Span> firstIn(QStringView folded) const;

private:
    QStringList m_terms;
};
