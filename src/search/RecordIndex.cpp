#include "RecordIndex.h"

#include "SearchQuery.h"
#include "SearchText.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// The fold of source, taken from what was folded before when the text is
// the same: the same buffer, or the same characters.
QString foldedAgain(const QString &source, const QString *before, const QString *beforeFolded)
{
    if (before && (before->constData() == source.constData() || *before == source) &&
        before->size() == source.size())
        return *beforeFolded;
    QString folded = SearchText::fold(source);
    // Most text is its own fold: then both share one buffer.
    return folded == source ? source : folded;
}

// The most characters one character folds into (ﷺ gives 18).
constexpr qsizetype maxFoldedLength = 18;

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

qsizetype lineStart(const QString &text, qsizetype at)
{
    while (at > 0 && !isLineBreak(text[at - 1]))
        --at;
    return at;
}

qsizetype lineEnd(const QString &text, qsizetype at)
{
    while (at < text.size() && !isLineBreak(text[at]))
        ++at;
    return at;
}

QString firstFilledLine(const QString &text)
{
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = lineEnd(text, at);
        if (!QStringView(text).sliced(at, end - at).trimmed().isEmpty())
            return text.sliced(at, end - at);
        at = end + 1;
    }
    return {};
}

} // namespace

RecordIndex::RecordIndex(QString appName, QList<TVersion> versions, const RecordIndex *previous)
    : m_appName(std::move(appName)), m_versions(std::move(versions))
{
    m_foldedNames.reserve(m_versions.size());
    m_foldedTexts.reserve(m_versions.size());
    for (qsizetype i = 0; i < m_versions.size(); ++i) {
        const TVersion &v = m_versions[i];
        const bool hadVersion = previous && i < previous->m_versions.size();
        const TVersion *before = hadVersion ? &previous->m_versions[i] : nullptr;
        m_foldedNames.append(foldedAgain(v.Name, before ? &before->Name : nullptr,
                                         before ? &previous->m_foldedNames[i] : nullptr));
        QList<QString> texts;
        texts.reserve(v.Debugs.size());
        for (qsizetype j = 0; j < v.Debugs.size(); ++j) {
            const bool hadEntry = before && j < before->Debugs.size();
            texts.append(foldedAgain(v.Debugs[j].Text, hadEntry ? &before->Debugs[j].Text : nullptr,
                                     hadEntry ? &previous->m_foldedTexts[i][j] : nullptr));
        }
        m_foldedTexts.append(std::move(texts));
    }
}

SearchHits RecordIndex::search(const SearchQuery &query, bool inOpenRecord,
                               const std::function<bool()> &cancelled) const
{
    struct Place
    {
        QDate date;
        int version;
        int entry;
    };
    QList<Place> places;
    // A cancelled search is thrown away, so it need not stop at once: a look
    // every so many entries is enough.
    constexpr int entriesBetweenLooks = 256;
    int untilLook = entriesBetweenLooks;
    for (int i = 0; i < m_versions.size(); ++i) {
        for (int j = 0; j < m_versions[i].Debugs.size(); ++j) {
            if (--untilLook == 0) {
                if (cancelled && cancelled())
                    return {};
                untilLook = entriesBetweenLooks;
            }
            if (query.foundIn(m_foldedTexts[i][j], m_foldedNames[i]))
                places.append(Place{m_versions[i].Debugs[j].Date, i, j});
        }
    }
    std::stable_sort(places.begin(), places.end(), [](const Place &a, const Place &b) {
        return std::tie(a.date, a.version, a.entry) > std::tie(b.date, b.version, b.entry);
    });
    SearchHits hits;
    hits.reserve(places.size());
    for (const Place &p : places) {
        hits.append(hitAt(query, p.version, p.entry));
        hits.back().inOpenRecord = inOpenRecord;
    }
    return hits;
}

SearchHit RecordIndex::hitAt(const SearchQuery &query, int version, int entry) const
{
    const TVersion &v = m_versions[version];
    const TDebug &d = v.Debugs[entry];
    SearchHit hit;
    hit.appName = m_appName;
    hit.version = version;
    hit.versionName = v.Name;
    hit.entry = entry;
    hit.date = d.Date;
    const std::optional<SearchQuery::Span> span = query.firstIn(m_foldedTexts[version][entry]);
    if (!span) {
        hit.line = firstFilledLine(d.Text);
        return hit;
    }
    // Only an entry found is folded again, to learn where the match lies
    // in the text as stored.
    QList<qsizetype> origins;
    const qsizetype last = span->from + span->length - 1;
    // The character after the match may be one that last folded into too.
    SearchText::fold(d.Text, origins, last + 1 + maxFoldedLength);
    // A match that ends inside what one character folded into (平 of ㍻)
    // takes in that whole character.
    qsizetype end = origins[last + 1];
    for (qsizetype k = last + 1; end <= origins[last]; ++k)
        end = origins[k];
    hit.textFrom = origins[span->from];
    hit.textLength = end - hit.textFrom;
    const qsizetype from = lineStart(d.Text, hit.textFrom);
    const qsizetype to = lineEnd(d.Text, hit.textFrom);
    hit.line = d.Text.sliced(from, to - from);
    hit.lineFrom = hit.textFrom - from;
    hit.lineLength = std::min(hit.textFrom + hit.textLength, to) - hit.textFrom;
    return hit;
}
