/*
 * Checks the search from the bottom up: folding of text, reading of the typed terms, the index of
 * one record, the search of a folder with its cache, and the search in the background. Each test
 * starts with an empty temporary folder from init(), which write() fills with record files made by
 * recordFile(). runSearch() gathers what the callbacks of a folder search tell into a Told, and
 * places() shortens hits to strings, so that one comparison covers both which entries were found
 * and their order. The background test needs a running event loop, which it gets from waiting on
 * signal spies.
 */
#include "BackgroundSearch.h"
#include "FolderSearch.h"
#include "RecordIndex.h"
#include "SearchQuery.h"
#include "SearchText.h"

#include "Cp932.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// day1 is the same day as the default date text of recordFile(). A hit read from a file can
// therefore be compared with it.
const QDate day1(2026, 12, 1);
const QDate day2(2026, 12, 2);
const QDate day3(2026, 12, 3);

// One version "1.0.0.0" holding one entry of text.
QList<TVersion> oneEntry(const QString &text, const QString &versionName = QStringLiteral("1.0.0.0"))
{
    return {TVersion{{TDebug{text, day1}}, versionName, day1}};
}

// A record file as the program writes one: code page 932, CR LF, each
// entry's line breaks as %N%. entries: per version its name and its texts,
// all dated day.
QByteArray recordFile(const QList<std::pair<QString, QStringList>> &entries,
                      const QString &day = "2026/12/01")
{
    // The layout has two sections: first the count, names and dates of the versions, then for each
    // version its number of entries and their texts and dates. Keys count from zero, so text0-1 is
    // the second entry of the first version.
    QString ini = QStringLiteral("[version]\r\ncount=%1\r\n").arg(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        ini += QStringLiteral("name%1=%2\r\ndate%1=%3\r\n").arg(i).arg(entries[i].first, day);
    ini += QStringLiteral("[debug]\r\n");
    for (int i = 0; i < entries.size(); ++i)
        ini += QStringLiteral("count%1=%2\r\n").arg(i).arg(entries[i].second.size());
    for (int i = 0; i < entries.size(); ++i)
        for (int j = 0; j < entries[i].second.size(); ++j) {
            QString text = entries[i].second[j];
            text.replace(QStringLiteral("\r\n"), QStringLiteral("%N%"));
            // The numbers go in first, then text and day in a single call. QString::arg() with two
            // strings replaces both in one pass, so a percent sign with a digit inside the text is
            // not taken for a placeholder.
            ini += QStringLiteral("text%1-%2=%3\r\ndate%1-%2=%4\r\n").arg(i).arg(j).arg(text, day);
        }
    // Texts given to this helper must be encodable in code page 932. The assertion stops a debug
    // build when one is not, before a damaged file can mislead a test.
    bool ok = false;
    const QByteArray bytes = Cp932::encode(ini, &ok);
    Q_ASSERT(ok);
    return bytes;
}

// What a search of a folder told, in order.
struct Told
{
    // Hits may arrive in several portions. They are joined in the order told, which keeps the
    // order of the records checkable.
    SearchHits hits;
    QStringList skipped;
    bool completed = false;
};

// A null open means that no record is open. The cancelled callback of the feed is left unset, so
// run() has to do without one. The callbacks write to a local variable, which works because run()
// returns only when the search is over.
Told runSearch(FolderSearch &folder, const QString &typed, const RecordSnapshot *open = nullptr)
{
    Told told;
    FolderSearch::Feed feed;
    feed.found = [&](const SearchHits &hits) {
        told.hits += hits;
    };
    feed.skipped = [&](const QString &message) {
        told.skipped += message;
    };
    told.completed = folder.run(SearchQuery(typed), open, feed);
    return told;
}

// app/version/No n for each hit, for one comparison.
QStringList places(const SearchHits &hits)
{
    // Entries are counted from zero in a hit and from one in the text: entry 1 becomes No 2.
    QStringList out;
    for (const SearchHit &h : hits)
        out += QStringLiteral("%1/%2/No %3").arg(h.appName, h.versionName).arg(h.entry + 1);
    return out;
}

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    // Takes the name without its extension. Writing a name again replaces the file, which the
    // tests of the cache use to change a record.
    void write(const QString &name, const QByteArray &bytes)
    {
        TestSupport::writeFile(m_dir->filePath(name + QStringLiteral(".mod")), bytes);
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each test function and each row of its data. Assigning the
        // new folder destroys the one before, which removes its files, so no test sees the records
        // of another.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void foldsBothSidesAlike_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("letter case") << "CSV Export"
                                     << "csv export";
        QTest::newRow("full-width letters") << "ＣＳＶ"
                                            << "csv";
        QTest::newRow("full-width digits and signs") << "１．２％"
                                                     << "1.2%";
        QTest::newRow("half-width katakana") << "ｶﾀｶﾅ"
                                             << "カタカナ";
        // ﾃﾞ is two characters in the text and one, デ, when folded. The folded text is shorter
        // here, so positions in it cannot be used in the text directly.
        QTest::newRow("half-width voiced marks") << "ﾃﾞｰﾀﾍﾞｰｽ ﾊﾟｽ"
                                                 << "データベース パス";
        QTest::newRow("combining voiced mark") << QString::fromUtf8("か\u3099") << "が";
        // The half-width mark turns into the combining one, and with no letter before it there is
        // nothing to join it to.
        QTest::newRow("a lone voiced mark stays") << "ﾞa" << QString::fromUtf8("\u3099a");
        // Hiragana and katakana are kept apart: a word typed in one does not find the other.
        QTest::newRow("hiragana stays itself") << "ひらがな"
                                               << "ひらがな";
        QTest::newRow("kanji stay themselves") << "文字化け"
                                               << "文字化け";
        QTest::newRow("line break as one blank") << "a\r\nb"
                                                 << "a b";
        QTest::newRow("blank runs as one") << QString::fromUtf8("a \t\u3000\r\n b") << "a b";
        // The opposite of the voiced marks: one character of the text becomes two when folded.
        QTest::newRow("one character into two") << "㍻"
                                                << "平成";
        QTest::newRow("other scripts") << "ΑΒΓ Дом"
                                       << "αβγ дом";
        QTest::newRow("circled digit") << "①"
                                       << "1";
        QTest::newRow("outside the BMP") << QString::fromUtf8("𠮷野家") << QString::fromUtf8("𠮷野家");
        QTest::newRow("empty") << ""
                               << "";
    }
    void foldsBothSidesAlike()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(SearchText::fold(text), folded);
        // The map back to the text has one place a character, and the end.
        QList<qsizetype> origins;
        QCOMPARE(SearchText::fold(text, origins), folded);
        // One more place than there are folded characters, so that the end of a match at the very
        // end can be looked up too.
        QCOMPARE(origins.size(), folded.size() + 1);
        QCOMPARE(origins.back(), text.size());
        // Equal neighbours are allowed, as both characters of 平成 come from the one place of ㍻. A
        // step backwards would give marks of negative length.
        QVERIFY(std::is_sorted(origins.begin(), origins.end()));
    }

    void readsTheTermsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("terms");
        QTest::newRow("one word") << "CSV" << QStringList{"csv"};
        QTest::newRow("words") << "  csv  文字化け " << QStringList{"csv", "文字化け"};
        QTest::newRow("ideographic space") << "csv　文字化け" << QStringList{"csv", "文字化け"};
        QTest::newRow("phrase") << "\"CSV 出力\" 修正" << QStringList{"csv 出力", "修正"};
        QTest::newRow("full-width quotes") << "＂CSV 出力＂" << QStringList{"csv 出力"};
        QTest::newRow("typographic quotes") << "“CSV 出力” 修正" << QStringList{"csv 出力", "修正"};
        QTest::newRow("unclosed phrase") << "修正 \"CSV 出" << QStringList{"修正", "csv 出"};
        // A quote ends the word before it, and the closing quote starts a new one, even with no
        // blank between them.
        QTest::newRow("phrase glued to a word") << "a\"b c\"d" << QStringList{"a", "b c", "d"};
        // A phrase that is empty or only blank gives no term. An empty term would be found in any
        // text.
        QTest::newRow("empty phrase") << "\"\" \" \"" << QStringList{};
        // Doubles are dropped after folding, so csv and CSV count as the same term.
        QTest::newRow("a word twice") << "csv CSV" << QStringList{"csv"};
        QTest::newRow("nothing") << "   " << QStringList{};
    }
    void readsTheTermsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, terms);
        const SearchQuery query(typed);
        // The terms come out already folded, ready to be compared with folded texts.
        QCOMPARE(query.terms(), terms);
        QCOMPARE(query.isEmpty(), terms.isEmpty());
    }

    // An entry text as the open record holds it, what was typed, and what
    // the hit marks in the text (nothing when the entry is not found).
    void findsAndMarks_data()
    {
        // The marked text and the line are expected in the spelling of the entry, not in the
        // folded one.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QString>("line");

        QTest::newRow("letter case") << "Fixed the CSV export"
                                     << "csv" << true << "CSV"
                                     << "Fixed the CSV export";
        QTest::newRow("full-width text") << "ＣＳＶの文字化け"
                                         << "csv" << true << "ＣＳＶ"
                                         << "ＣＳＶの文字化け";
        QTest::newRow("full-width typed") << "CSV の文字化け"
                                          << "ｃｓｖ" << true << "CSV"
                                          << "CSV の文字化け";
        QTest::newRow("half-width katakana text") << "ﾃﾞｰﾀを保存"
                                                  << "データ" << true << "ﾃﾞｰﾀ"
                                                  << "ﾃﾞｰﾀを保存";
        QTest::newRow("half-width katakana typed") << "データを保存"
                                                   << "ﾃﾞｰﾀ" << true << "データ"
                                                   << "データを保存";
        // The entry folds to データ, where the mark has become part of デ. Comparing character by
        // character before folding would find ﾃ alone and mark half a letter.
        QTest::newRow("no partial voiced match") << "ﾃﾞｰﾀ"
                                                 << "テ" << false << ""
                                                 << "";
        // Every term has to be found, in whatever order. The mark goes to the one that comes first
        // in the entry, here CSV, although 修正 was typed first.
        QTest::newRow("words in any order") << "原因：CSV 出力\r\n文字化けを修正"
                                            << "修正 csv" << true << "CSV"
                                            << "原因：CSV 出力";
        // Terms are looked for in the whole entry and not line by line. The line given is the one
        // with the mark.
        QTest::newRow("words on other lines") << "一行目\r\n二行目 CSV"
                                              << "csv 一行目" << true << "一行目"
                                              << "一行目";
        QTest::newRow("one word missing") << "CSV 出力"
                                          << "csv 印刷" << false << ""
                                          << "";
        QTest::newRow("phrase as written") << "CSV 文字化け"
                                           << "\"csv 文字化け\"" << true << "CSV 文字化け"
                                           << "CSV 文字化け";
        QTest::newRow("phrase in another order") << "文字化け CSV"
                                                 << "\"csv 文字化け\"" << false << ""
                                                 << "";
        // The line break folds to one blank and so matches the blank in the phrase. The mark in
        // the text spans the break, while the line given ends before it.
        QTest::newRow("phrase across CR LF") << "前置き CSV\r\n文字化け"
                                             << "\"csv 文字化け\"" << true << "CSV\r\n文字化け"
                                             << "前置き CSV";
        // Since a break counts as a blank, the folded text is "cs v" and holds no csv.
        QTest::newRow("word across CR LF is not one") << "CS\r\nV"
                                                      << "csv" << false << ""
                                                      << "";
        QTest::newRow("match on a later line") << "一行目\r\n\r\n三行目に CSV"
                                               << "csv" << true << "CSV"
                                               << "三行目に CSV";
        QTest::newRow("first of two terms marked") << "xx 修正 yy CSV"
                                                   << "csv 修正" << true << "修正"
                                                   << "xx 修正 yy CSV";
        // Both terms match at position 0. The longer one is marked, whichever was typed first.
        QTest::newRow("longer term at one place") << "CSVファイル"
                                                  << "csv csvファイル" << true << "CSVファイル"
                                                  << "CSVファイル";
        // The match covers only 平, half of what ㍻ folds to. The mark is widened to the whole
        // character, as there is no place inside it to begin or end at.
        QTest::newRow("part of one folded character") << "令和と㍻"
                                                      << "平" << true << "㍻"
                                                      << "令和と㍻";
        QTest::newRow("nothing typed") << "CSV"
                                       << "" << false << ""
                                       << "";
        QTest::newRow("percent text is text") << "100% 完了"
                                              << "100%" << true << "100%"
                                              << "100% 完了";
    }
    void findsAndMarks()
    {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        QFETCH(QString, marked);
        QFETCH(QString, line);
        const RecordIndex index(QStringLiteral("App"), oneEntry(text));
        const SearchHits hits = index.search(SearchQuery(typed), false);
        // An entry gives at most one hit, however many terms match in it or how often.
        QCOMPARE(hits.size(), found ? 1 : 0);
        if (!found)
            return;
        const SearchHit &hit = hits.front();
        QCOMPARE(text.mid(hit.textFrom, hit.textLength), marked);
        QCOMPARE(hit.line, line);
        // The mark in the line stops at the line break. For the phrase across CR LF the text mark
        // is 9 characters long and the line mark just the 3 of CSV.
        QCOMPARE(line.mid(hit.lineFrom, hit.lineLength), marked.section(QLatin1Char('\r'), 0, 0));
        // The text itself is never changed by a search.
        QCOMPARE(index.versions().front().Debugs.front().Text, text);
    }

    void findsTheVersionName()
    {
        // The text begins with an empty line and a blank one. A hit found by its version name
        // alone has no place in the text to show, so its line is the first one with something in
        // it.
        QList<TVersion> versions =
            oneEntry(QStringLiteral("\r\n  \r\n最初の行\r\n次の行"), QStringLiteral("2.1.0.0"));
        versions.append(TVersion{{TDebug{QStringLiteral("別の版"), day1}}, QStringLiteral("2.2.0.0"), day1});
        const RecordIndex index(QStringLiteral("App"), versions);

        const SearchHits hits = index.search(SearchQuery(QStringLiteral("2.1")), false);
        QCOMPARE(places(hits), QStringList{"App/2.1.0.0/No 1"});
        QCOMPARE(hits.front().line, QStringLiteral("最初の行"));
        // Lengths of zero say that there is nothing to mark, as the term matched the name and not
        // the text.
        QCOMPARE(hits.front().lineLength, 0);
        QCOMPARE(hits.front().textLength, 0);

        // A word of the name and a word of the text narrow it together.
        QCOMPARE(places(index.search(SearchQuery(QStringLiteral("2.2 別")), false)),
                 QStringList{"App/2.2.0.0/No 1"});
        // 2.1 fits the first version and 別 only the entry of the second. The terms must meet in
        // one entry together with the name of its version.
        QVERIFY(index.search(SearchQuery(QStringLiteral("2.1 別")), false).isEmpty());
    }

    void listsNewestFirst()
    {
        // The entry without the word has the newest date, so it would come up near the top if it
        // were wrongly listed. The version dates differ from several entry dates, which shows that
        // sorting goes by the entries.
        const QList<TVersion> versions{
            TVersion{{TDebug{"bug a", day2}, TDebug{"bug b", day3}, TDebug{"bug c", day1}}, "1.0.0.0", day1},
            TVersion{{TDebug{"bug d", day2}, TDebug{"none", day3}, TDebug{"bug e", day2}}, "1.1.0.0", day2},
        };
        const RecordIndex index(QStringLiteral("App"), versions);
        // Traced: bug b of day3 leads. On day2 come bug e and bug d of the later version, then bug
        // a of the earlier one. bug c of day1 is last.
        const SearchHits hits = index.search(SearchQuery(QStringLiteral("bug")), true);
        // By date; of one day the later version's, then the later entry.
        QCOMPARE(places(hits), (QStringList{"App/1.0.0.0/No 2", "App/1.1.0.0/No 3", "App/1.1.0.0/No 1",
                                            "App/1.0.0.0/No 1", "App/1.0.0.0/No 3"}));
        for (const SearchHit &hit : hits)
            QVERIFY(hit.inOpenRecord);
    }

    void reusesTheFoldOfUnchangedTexts()
    {
        QList<TVersion> versions = oneEntry(QStringLiteral("ＣＳＶ 出力"));
        versions.front().Debugs.append(TDebug{QStringLiteral("ＡＢＣ"), day2});
        const RecordIndex first(QStringLiteral("App"), versions);
        versions.front().Debugs[1].Text = QStringLiteral("ＸＹＺ");
        // The index before is passed so that its folded texts can be taken over. The second entry
        // has changed in the same place, so reuse must depend on the text being equal: going by
        // position alone would still find abc and miss xyz.
        const RecordIndex second(QStringLiteral("App"), versions, &first);
        // The changed entry is folded afresh, the other one still found.
        QCOMPARE(places(second.search(SearchQuery(QStringLiteral("xyz")), true)),
                 QStringList{"App/1.0.0.0/No 2"});
        QVERIFY(second.search(SearchQuery(QStringLiteral("abc")), true).isEmpty());
        QCOMPARE(places(second.search(SearchQuery(QStringLiteral("csv")), true)),
                 QStringList{"App/1.0.0.0/No 1"});
        // An index of fewer versions and entries than the one before.
        const RecordIndex third(QStringLiteral("App"), oneEntry(QStringLiteral("xyz")), &second);
        // The first entry was ＣＳＶ 出力 in the index before. Finding xyz here shows that its old fold
        // was not kept, and that the surplus entry there did no harm.
        QCOMPARE(places(third.search(SearchQuery(QStringLiteral("xyz")), true)),
                 QStringList{"App/1.0.0.0/No 1"});
    }

    // The open record is searched as it is in memory, first, and its file
    // not at all; the others follow by name.
    void searchesTheFolderWithTheOpenRecordFirst()
    {
        write(QStringLiteral("beta"), recordFile({{"1.0.0.0", {"CSV を直した"}}}));
        write(QStringLiteral("Alpha"), recordFile({{"2.0.0.0", {"関係ない", "ｃｓｖ の文字化け"}}}));
        // The file on disk also holds the word, in another text. Reading it would add a second hit
        // for the same record and raise the count of files read.
        write(QStringLiteral("Open"), recordFile({{"3.0.0.0", {"保存前の CSV"}}}));
        // Holds a match as well, but its name merely contains the extension and does not end in
        // it. It must not be read.
        QFile::copy(m_dir->filePath("beta.mod"), m_dir->filePath("beta.MOD.bak"));
        const RecordSnapshot open{QStringLiteral("Open"),
                                  oneEntry(QStringLiteral("まだ保存していない CSV"), "3.0.0.0")};

        FolderSearch folder(m_dir->path(), DateText(QLocale::c()));
        const Told told = runSearch(folder, QStringLiteral("csv"), &open);
        QVERIFY(told.completed);
        QVERIFY(told.skipped.isEmpty());
        QCOMPARE(places(told.hits),
                 (QStringList{"Open/3.0.0.0/No 1", "Alpha/2.0.0.0/No 2", "beta/1.0.0.0/No 1"}));
        QCOMPARE(told.hits.front().line, QStringLiteral("まだ保存していない CSV"));
        QVERIFY(told.hits.front().inOpenRecord);
        QVERIFY(!told.hits.back().inOpenRecord);
        QCOMPARE(told.hits[1].date, day1);
        // Just Alpha and beta are opened. The open record is known by its name and its file is
        // passed over.
        QCOMPARE(folder.filesRead(), 2);
    }

    void readsOnlyTheFilesChangedSince()
    {
        write(QStringLiteral("A"), recordFile({{"1.0.0.0", {"needle one"}}}));
        write(QStringLiteral("B"), recordFile({{"1.0.0.0", {"needle two"}}}));
        write(QStringLiteral("C"), recordFile({{"1.0.0.0", {"needle three"}}}));
        // The cache lives in this object, so the same one has to be used throughout the test.
        FolderSearch folder(m_dir->path(), DateText(QLocale::c()));
        QCOMPARE(runSearch(folder, QStringLiteral("needle")).hits.size(), 3);
        QCOMPARE(folder.filesRead(), 3);

        QCOMPARE(runSearch(folder, QStringLiteral("needle")).hits.size(), 3);
        // filesRead() counts the last run alone: with nothing changed the hits come from memory
        // and it falls from 3 to 0.
        QCOMPARE(folder.filesRead(), 0);

        // The new text is longer, so the size already gives the change away. Removing C checks the
        // other side: a remembered record must go when its file does.
        write(QStringLiteral("B"), recordFile({{"1.0.0.0", {"needle two, changed"}}}));
        QVERIFY(QFile::remove(m_dir->filePath("C.mod")));
        const Told told = runSearch(folder, QStringLiteral("changed"));
        // Read before the next search, which starts the count anew.
        QCOMPARE(folder.filesRead(), 1);
        QCOMPARE(places(told.hits), QStringList{"B/1.0.0.0/No 1"});
        QCOMPARE(places(runSearch(folder, QStringLiteral("needle")).hits),
                 (QStringList{"A/1.0.0.0/No 1", "B/1.0.0.0/No 1"}));

        // A file written again with the same size but another time is read again.
        write(QStringLiteral("A"), recordFile({{"1.0.0.0", {"needle eno"}}}));
        QFile a(m_dir->filePath("A.mod"));
        QVERIFY(a.open(QIODevice::ReadWrite));
        // The text has the same length as before, so the time alone can show the change. Moving it
        // five seconds ahead makes it differ even when both writes fall within one step of the
        // file system's clock. The file must be open for its time to be set.
        QVERIFY(a.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        a.close();
        QCOMPARE(places(runSearch(folder, QStringLiteral("eno")).hits), QStringList{"A/1.0.0.0/No 1"});
        QCOMPARE(folder.filesRead(), 1);

        // After forgetting, both remaining files are read again although neither has changed.
        folder.forget();
        runSearch(folder, QStringLiteral("needle"));
        QCOMPARE(folder.filesRead(), 2);
    }

    // Line breaks are stored as %N%: they are found as line breaks, the
    // mark itself is not text.
    void readsLineBreaksAsOpenDoes()
    {
        // Written by hand so that the marks stand in the file as they are, and so that the entry
        // has another date than its version. The hit has to carry the date of the entry.
        TestSupport::writeFile(m_dir->filePath("Marks.mod"),
                               Cp932::encode(QStringLiteral("[version]\r\ncount=1\r\nname0=1.0.0.0\r\n"
                                                            "date0=2026/12/01\r\n[debug]\r\ncount0=1\r\n"
                                                            "text0-0=前置き%N%CSV%N%文字化け 100%\r\n"
                                                            "date0-0=2026/12/02\r\n")));
        FolderSearch folder(m_dir->path(), DateText(QLocale::c()));
        const Told phrase = runSearch(folder, QStringLiteral("\"csv 文字化け\""));
        QCOMPARE(places(phrase.hits), QStringList{"Marks/1.0.0.0/No 1"});
        QCOMPARE(phrase.hits.front().line, QStringLiteral("CSV"));
        // Positions count in the text with real line breaks: 前置き is 3 characters and CR LF 2, so
        // CSV starts at 5. The mark is 3 + 2 + 4 = 9 characters long. Counted with %N% in place,
        // both numbers would be larger.
        QCOMPARE(phrase.hits.front().textFrom, 5);
        QCOMPARE(phrase.hits.front().textLength, 9);
        QCOMPARE(phrase.hits.front().date, day2);
        QVERIFY(runSearch(folder, QStringLiteral("%N%")).hits.isEmpty());
        QVERIFY(runSearch(folder, QStringLiteral("N%CSV")).hits.isEmpty());
        // A single percent sign is ordinary text and must survive the replacing of the marks.
        QCOMPARE(runSearch(folder, QStringLiteral("100%")).hits.size(), 1);
    }

    void skipsWhatCannotBeRead()
    {
        write(QStringLiteral("Good"), recordFile({{"1.0.0.0", {"needle"}}}));
        // Claims far more versions than it holds. The file has to be refused because of its count,
        // and reported by name.
        write(QStringLiteral("Huge"), QByteArrayLiteral("[version]\r\ncount=99999999\r\n"));
        write(QStringLiteral("Later"), recordFile({{"1.0.0.0", {"needle too"}}}));
        FolderSearch folder(m_dir->path(), DateText(QLocale::c()));
        // The second pass runs with the cache filled. The file that cannot be read must be
        // reported again and not quietly left out once it is known. Later comes after it by name,
        // so a file skipped must not end the search.
        for (int pass = 0; pass < 2; ++pass) {
            const Told told = runSearch(folder, QStringLiteral("needle"));
            QVERIFY(told.completed);
            QCOMPARE(places(told.hits), (QStringList{"Good/1.0.0.0/No 1", "Later/1.0.0.0/No 1"}));
            QCOMPARE(told.skipped.size(), 1);
            QVERIFY2(told.skipped.front().contains(QStringLiteral("Huge.mod")),
                     qPrintable(told.skipped.front()));
        }
    }

    void saysWhenTheFolderIsMissing()
    {
        FolderSearch folder(m_dir->filePath(QStringLiteral("gone")), DateText(QLocale::c()));
        const RecordSnapshot open{QStringLiteral("Open"), oneEntry(QStringLiteral("needle"))};
        const Told told = runSearch(folder, QStringLiteral("needle"), &open);
        QVERIFY(!told.completed);
        // The open record is in memory and needs no folder, so its hit is told even though the
        // search as a whole does not complete.
        QCOMPARE(told.hits.size(), 1);
        QCOMPARE(told.skipped.size(), 1);
        QVERIFY(told.skipped.front().contains(QStringLiteral("gone")));
    }

    void stopsWhenCancelled()
    {
        // Three versions with 1000 matching entries each are enough work for the search to ask at
        // least three times whether to stop.
        QList<TVersion> many;
        for (int i = 0; i < 3; ++i) {
            many.append(TVersion{{}, QStringLiteral("1.0.0.%1").arg(i), day1});
            for (int j = 0; j < 1000; ++j)
                many.back().Debugs.append(TDebug{QStringLiteral("needle %1").arg(j), day1});
        }
        const RecordIndex index(QStringLiteral("App"), many);
        int looks = 0;
        // The third question is answered with yes. The matches found until then are thrown away
        // and the question is not asked again, so looks ends at exactly 3.
        const SearchHits hits =
            index.search(SearchQuery(QStringLiteral("needle")), false, [&] { return ++looks > 2; });
        QVERIFY(hits.isEmpty());
        QCOMPARE(looks, 3);

        write(QStringLiteral("A"), recordFile({{"1.0.0.0", {"needle"}}}));
        FolderSearch folder(m_dir->path(), DateText(QLocale::c()));
        FolderSearch::Feed feed;
        int found = 0;
        feed.found = [&](const SearchHits &) {
            ++found;
        };
        feed.skipped = [](const QString &) {
        };
        // Cancelled from the start: run() returns false without telling a hit or opening a file.
        feed.cancelled = [] {
            return true;
        };
        QVERIFY(!folder.run(SearchQuery(QStringLiteral("needle")), nullptr, feed));
        QCOMPARE(found, 0);
        QCOMPARE(folder.filesRead(), 0);
    }

    // Each key starts a search that drops the one before: only the last
    // one's hits and end are told.
    void tellsOnlyTheLatestSearch()
    {
        // Enough entries that the first search is still going when the next
        // key comes.
        QStringList many;
        // Each of the 20 files gets 2000 apples, one apricot and one banana. The prefixes thus
        // narrow differently: ap finds apples and apricots, while apr finds one entry a file.
        for (int j = 0; j < 2000; ++j)
            many << QStringLiteral("apple %1").arg(j);
        for (int n = 0; n < 20; ++n)
            write(QStringLiteral("R%1").arg(n, 2, 10, QLatin1Char('0')),
                  recordFile({{"1.0.0.0", many + QStringList{"apricot", "banana"}}}));
        BackgroundSearch search(m_dir->path(), DateText(QLocale::c()));
        QSignalSpy found(&search, &BackgroundSearch::found);
        QSignalSpy finished(&search, &BackgroundSearch::finished);
        const RecordSnapshot open{QStringLiteral("Open"), oneEntry(QStringLiteral("an apple"))};
        // The first search is under way when the next key comes; the
        // second is dropped before it runs.
        search.start(QStringLiteral("a"), open);
        // Waiting runs the event loop until the first search has told some hits. Without it the
        // next start could come before that search had begun.
        QVERIFY(found.wait(10000));
        // What the first search told before the next key stays told.
        const qsizetype endsBefore = finished.size();
        found.clear();
        search.start(QStringLiteral("ap"), open);
        // The event loop does not run between these two starts, so the search for ap can tell
        // nothing before it is replaced.
        search.start(QStringLiteral("apr"), open);
        QVERIFY(search.isRunning());
        QVERIFY(finished.wait(10000));
        QVERIFY(!search.isRunning());
        // A search that was dropped emits no finished signal. Three searches were started, and
        // just the last one adds an end.
        QCOMPARE(finished.size(), endsBefore + 1);
        SearchHits hits;
        // The signal may come many times for one search, so the portions are added up. The spy
        // keeps arguments as QVariant, from which the hits are taken back.
        for (const QList<QVariant> &told : found)
            hits += told.front().value<SearchHits>();
        // One apricot in each of 20 files. The open record says "an apple", which fits a and ap
        // but not apr, so it adds none.
        QCOMPARE(hits.size(), 20);
        for (const SearchHit &hit : hits)
            QCOMPARE(hit.line, QStringLiteral("apricot"));

        // Nothing typed ends at once; a cancelled search tells nothing more.
        search.start(QString(), open);
        // There is no waiting here: finished has to be emitted inside start() itself when there is
        // nothing to search for.
        QCOMPARE(finished.size(), endsBefore + 2);
        found.clear();
        // The spy was cleared just before, so a banana hit told in spite of cancel() would be
        // among those checked below.
        search.start(QStringLiteral("banana"), open);
        search.cancel();
        search.start(QStringLiteral("apple"), open);
        QVERIFY(finished.wait(10000));
        // The end for the empty search and the one for apple make two more. The cancelled search
        // for banana counts for none.
        QCOMPARE(finished.size(), endsBefore + 3);
        for (const QList<QVariant> &told : found)
            for (const SearchHit &hit : told.front().value<SearchHits>())
                QVERIFY2(hit.line.contains(QStringLiteral("apple")), qPrintable(hit.line));
    }
};

QB_TEST_MAIN(TestSearch)
#include "tst_search.moc"
