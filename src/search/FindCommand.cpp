/*
 * Runs one search over a folder in the calling thread and turns each hit into a line of
 * tab-separated text. Three flags set by the feed's callbacks while the search runs decide the
 * exit status afterwards.
 */
#include "FindCommand.h"

#include "DateText.h"
#include "FolderSearch.h"
#include "SearchQuery.h"

namespace {

QByteArray column(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).toUtf8();
}

} // namespace

namespace FindCommand {

QByteArray line(const SearchHit &hit)
{
    // Entries are counted from 0 in the hit, so entry 0 is written as "No 1". The matching line
    // comes last and keeps its own tabs.
    return column(hit.appName) + '\t' + column(hit.versionName) + '\t' +
           column(QStringLiteral("No %1").arg(hit.entry + 1)) + '\t' +
           column(DateText::storedText(hit.date)) + '\t' + hit.line.toUtf8() + '\n';
}

int run(const QString &typed, const QString &folder, const std::function<bool(const QByteArray &)> &out,
        const std::function<void(const QString &)> &error)
{
    const SearchQuery query(typed);
    if (query.isEmpty()) {
        error(QStringLiteral("検索する言葉を指定してください。"));
        return 2;
    }
    FolderSearch search(folder, DateText());
    bool found = false;
    bool skipped = false;
    bool cannotWrite = false;
    FolderSearch::Feed feed;
    feed.found = [&](const SearchHits &hits) {
        found = true;
        // After the first failed write, out is not called again for the hits left.
        for (const SearchHit &hit : hits)
            cannotWrite = cannotWrite || !out(line(hit));
    };
    feed.skipped = [&](const QString &why) {
        skipped = true;
        error(why);
    };
    // Output that can no longer be written ends the search.
    feed.cancelled = [&] {
        return cannotWrite;
    };
    search.run(query, nullptr, feed);
    if (cannotWrite)
        error(QStringLiteral("検索の結果を書き込めません。"));
    // Comes before found: hits already written still end in 2 when one record was skipped.
    if (skipped || cannotWrite)
        return 2;
    return found ? 0 : 1;
}

} // namespace FindCommand
