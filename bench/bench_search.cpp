// Searches a folder of 100 records of 1,000 entries each (about 1 KB of
// Japanese and ASCII text with line breaks an entry, about 100 MB in all)
// and prints, for a word found in every record and for one found in only the
// last: the time to the first hits and to the end of the search, cold (no
// file read yet: each one is read as Open reads it, and folded) and warm
// (every file known and unchanged, only the open record indexed anew), and
// the memory the kept records take.
//
// The open record, 1,000 entries in memory, is searched first as in the
// window; "first hits" are timed twice: the open record's, and the first
// record file's.
#include "DateText.h"
#include "FolderSearch.h"
#include "ProcStatus.h"
#include "Record.h"
#include "SearchQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int records = 100;
constexpr int entriesPerRecord = 1000;
constexpr int entriesPerVersion = 10;

const QStringList words{
    QStringLiteral("境界条件"),     QStringLiteral("文字化け"), QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ"),
    QStringLiteral("Timeout"),      QStringLiteral("ＣＳＶ"),   QStringLiteral("再現手順"),
    QStringLiteral("null pointer"), QStringLiteral("排他制御"),
};

// About a kilobyte in code page 932; entry n of record r, its own words.
QString entryText(int r, int n)
{
    QString text = QStringLiteral("不具合 #%1-%2 を修正。\r\n").arg(r).arg(n);
    for (int line = 0; text.size() < 560; ++line)
        text += QStringLiteral("原因：%1 の確認漏れ（%2 行目、モジュール m%3）。\r\n")
                    .arg(words[(n + line * 3) % words.size()])
                    .arg(line + 1)
                    .arg((n * 7 + line) % 97);
    // One word in every record, one only in the last.
    if (n == entriesPerRecord / 2)
        text += QStringLiteral("共通の目印");
    if (r == records - 1 && n == 10)
        text += QStringLiteral("最後だけの目印");
    return text;
}

void fill(Record &record, int r)
{
    record.ResetRecord();
    for (int v = 0; v < entriesPerRecord / entriesPerVersion; ++v) {
        if (v > 0)
            record.AddVersion(1, v / 100, v % 100, 0);
        for (int e = 0; e < entriesPerVersion; ++e) {
            if (e > 0)
                record.AddDebug(v);
            record.SetDebugText(v, e, entryText(r, v * entriesPerVersion + e));
        }
    }
}

struct Timing
{
    double firstOpenMs = -1;
    double firstFileMs = -1;
    double wholeMs = 0;
    double cpuMs = 0;
    qsizetype hits = 0;
    int filesRead = 0;
};

Timing measure(FolderSearch &folder, const QString &typed, const RecordSnapshot &open)
{
    Timing t;
    QElapsedTimer clock;
    FolderSearch::Feed feed;
    feed.found = [&](const SearchHits &hits) {
        const double ms = clock.nsecsElapsed() / 1e6;
        if (hits.front().inOpenRecord && t.firstOpenMs < 0)
            t.firstOpenMs = ms;
        if (!hits.front().inOpenRecord && t.firstFileMs < 0)
            t.firstFileMs = ms;
        t.hits += hits.size();
    };
    feed.skipped = [](const QString &message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    };
    const std::clock_t cpu = std::clock();
    clock.start();
    folder.run(SearchQuery(typed), &open, feed);
    t.wholeMs = clock.nsecsElapsed() / 1e6;
    t.cpuMs = (std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC;
    t.filesRead = folder.filesRead();
    return t;
}

void print(const char *what, const Timing &t)
{
    std::printf("  %-34s first hits: open record %7.1f ms, first file %7.1f ms; whole %7.1f ms "
                "(CPU %7.1f ms); %lld hits, %d files read\n",
                what, t.firstOpenMs, t.firstFileMs, t.wholeMs, t.cpuMs, static_cast<long long>(t.hits),
                t.filesRead);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QDate day(2026, 12, 16);
    qint64 bytes = 0;
    {
        Record record(dir.path(), DateText(QLocale::c()), [day] { return day; });
        for (int r = 0; r < records; ++r) {
            record.setAppName(QStringLiteral("record%1").arg(r, 3, 10, QLatin1Char('0')));
            fill(record, r);
            if (!record.SaveRecord()) {
                std::fprintf(stderr, "cannot write the records\n");
                return 1;
            }
            bytes += QFile(record.recordPath()).size();
        }
    }
    // The open record: another 1,000 entries, in memory only.
    Record openRecord(dir.path(), DateText(QLocale::c()), [day] { return day; });
    openRecord.setAppName(QStringLiteral("open"));
    fill(openRecord, 0);
    const RecordSnapshot open{openRecord.AppName(), openRecord.Versions()};

    std::printf("bench_search: %d records of %d entries, %.1f MB of record files\n", records,
                entriesPerRecord, bytes / 1e6);
    const qint64 before = ProcStatus::kb("VmRSS");
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d\n", round);
        FolderSearch folder(dir.path(), DateText(QLocale::c()));
        print("cold, a word in every record:", measure(folder, QStringLiteral("共通の目印"), open));
        print("warm, a word in every record:", measure(folder, QStringLiteral("共通の目印"), open));
        print("warm, a word in the last only:", measure(folder, QStringLiteral("最後だけの目印"), open));
        print("warm, two words, half-width:", measure(folder, QStringLiteral("ﾓｼﾞｭｰﾙ 文字化け"), open));
        folder.forget();
        print("cold, a word in the last only:", measure(folder, QStringLiteral("最後だけの目印"), open));
        if (round == rounds)
            std::printf("  memory of the kept records: %.0f MB resident more than before the first search\n",
                        (ProcStatus::kb("VmRSS") - before) / 1024.0);
    }
    return 0;
}
