/*
 * Checks how a record is narrowed to the entries a report takes, how the report is laid out and
 * turned into bytes, and how the choices behind it are parsed, stored and used to propose a file
 * name. Qt Test runs a slot once for each row that the slot of the same name ending in _data adds.
 * The selection rows run on the one record built by sample() and compare the result in the short
 * notation of shown(), so a change to the sample means new expected strings. Rows are built from a
 * ReportChoices that is altered step by step, so their order matters.
 */
#include "BuildReport.h"
#include "OutputTemplates.h"
#include "ProfileFile.h"
#include "ReportChoices.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using Scope = ReportChoices::Scope;
using Order = ReportChoices::Order;

QDate day(int d)
{
    return QDate(2026, 12, d);
}

// Entries carry their own name as text and are dated on purpose out of
// order, with two on one day, so every rule of scope and order shows.
QList<TVersion> sample()
{
    // The name 1.1 stands on both sides of 2.0, at index 1 and index 3. The range rows rely on
    // this: as a start the name means the first of them, as an end the last.
    return {
        {{{"a", day(16)}, {"b", day(14)}, {"c", day(16)}, {"d", day(10)}}, "1.0", day(1)},
        {{{"e", day(20)}}, "1.1", day(20)},
        {{{"f", day(28)}, {"g", day(22)}}, "2.0", day(28)},
        {{{"h", day(29)}}, "1.1", day(29)}, // a second version of one name
    };
}

// "1.0:a1 b2|1.1:e1": each version shown with its entries' texts and numbers.
QString shown(const QList<ReportVersion> &versions)
{
    QStringList parts;
    for (const ReportVersion &v : versions) {
        QStringList entries;
        // k is an index into the version's full list of entries, not a position in the selection.
        // That is why d, moved to the front by date, still prints as d4.
        for (qsizetype k : v.entries)
            entries << v.version->Debugs[k].Text + QString::number(k + 1);
        parts << v.version->Name + QLatin1Char(':') + entries.join(QLatin1Char(' '));
    }
    return parts.join(QLatin1Char('|'));
}

ReportChoices scoped(Scope scope, Order order = Order::Entry)
{
    ReportChoices c;
    c.scope = scope;
    c.order = order;
    return c;
}

} // namespace

// Lets a ReportChoices be held in a test table column, which Qt Test stores by meta type. The
// macro specializes a global template and so stands outside any namespace.
Q_DECLARE_METATYPE(ReportChoices)

class TestReportChoices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selection_data()
    {
        QTest::addColumn<ReportChoices>("choices");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");
        const QString all = "1.0:a1 b2 c3 d4|1.1:e1|2.0:f1 g2|1.1:h1";
        // Each row copies c as it is at that moment, so later assignments leave earlier rows
        // alone. Fields that are not set again carry over into the next row, until scoped()
        // replaces the whole value.
        ReportChoices c;

        QTest::newRow("default: whole, entry order") << ReportChoices() << all << QString();
        // Order works inside a version, and the versions themselves keep their places. In 1.0 the
        // days are 16, 14, 16, 10, which gives d4, b2, then a1 before c3.
        QTest::newRow("by date: equal dates keep entry order")
            << scoped(Scope::Whole, Order::DateAscending) << "1.0:d4 b2 a1 c3|1.1:e1|2.0:g2 f1|1.1:h1"
            << QString();
        // Descending is not ascending read backwards: that would put c3 before a1. The sort has to
        // be stable in both directions.
        QTest::newRow("by date, newest first: equal dates keep entry order")
            << scoped(Scope::Whole, Order::DateDescending) << "1.0:a1 c3 b2 d4|1.1:e1|2.0:f1 g2|1.1:h1"
            << QString();

        c = scoped(Scope::Version);
        c.version = "2.0";
        QTest::newRow("one version") << c << "2.0:f1 g2" << QString();
        c.version = "1.1";
        QTest::newRow("one version: every version of the name") << c << "1.1:e1|1.1:h1" << QString();
        c.version = "1.0";
        c.order = Order::DateDescending;
        QTest::newRow("one version, newest first") << c << "1.0:a1 c3 b2 d4" << QString();
        c.version = "3.0";
        QTest::newRow("one version: unknown") << c << QString() << "バージョン「3.0」は記録にありません。";
        // The trailing blank counts as part of the name. It is not trimmed, and the message quotes
        // it as given.
        c.version = "2.0 ";
        QTest::newRow("one version: names match exactly")
            << c << QString() << "バージョン「2.0 」は記録にありません。";

        c = scoped(Scope::Versions);
        c.from = "1.0";
        c.to = "2.0";
        QTest::newRow("range") << c << "1.0:a1 b2 c3 d4|1.1:e1|2.0:f1 g2" << QString();
        // Ends given in the wrong order are swapped instead of refused, so this gives the same
        // versions as the row above.
        c.from = "2.0";
        c.to = "1.0";
        QTest::newRow("range named backwards") << c << "1.0:a1 b2 c3 d4|1.1:e1|2.0:f1 g2" << QString();
        c.from = "2.0";
        c.to = "2.0";
        QTest::newRow("range of one") << c << "2.0:f1 g2" << QString();
        // An empty name leaves that end of the range open.
        c.from = "2.0";
        c.to.clear();
        QTest::newRow("range from a version to the end") << c << "2.0:f1 g2|1.1:h1" << QString();
        c.from.clear();
        c.to = "1.1";
        QTest::newRow("range to a name held twice: its last") << c << all << QString();
        c.from = "1.1";
        c.to = "2.0";
        QTest::newRow("range from a name held twice: its first") << c << "1.1:e1|2.0:f1 g2" << QString();
        // Resolving the end to the first 1.1, at index 1, would give a backwards range from 1.1 to
        // 2.0. Taking the last, at index 3, gives 2.0 and the second 1.1.
        c.from = "2.0";
        c.to = "1.1";
        QTest::newRow("range to a name held before and after: its last") << c << "2.0:f1 g2|1.1:h1" << QString();
        c.from = "1.0";
        c.to = "9.9";
        QTest::newRow("range: unknown end") << c << QString() << "バージョン「9.9」は記録にありません。";

        // Days are compared with the dates of the entries, not of the versions: 1.0 is dated the
        // 1st and still counts, with the three entries from the 14th to the 16th. Its entry d, of
        // the 10th, drops out.
        c = scoped(Scope::Dates);
        c.since = day(14);
        c.until = day(16);
        QTest::newRow("days: versions without an entry in them left out") << c << "1.0:a1 b2 c3" << QString();
        c.order = Order::DateAscending;
        QTest::newRow("days, by date") << c << "1.0:b2 a1 c3" << QString();
        c.order = Order::Entry;
        c.since = day(16);
        c.until = day(16);
        QTest::newRow("days: one day, both ends counted") << c << "1.0:a1 c3" << QString();
        // An invalid QDate leaves that side of the period open.
        c.since = day(21);
        c.until = QDate();
        QTest::newRow("days: from a day on") << c << "2.0:f1 g2|1.1:h1" << QString();
        c.since = QDate();
        c.until = day(10);
        QTest::newRow("days: up to a day") << c << "1.0:d4" << QString();
        // A period that no entry falls into is a success with nothing selected, so both the
        // expected text and the error are empty.
        c.since = day(11);
        c.until = day(13);
        QTest::newRow("days: nothing in them") << c << QString() << QString();
        // Unlike a range of versions, a period given backwards is refused with a message.
        c.since = day(17);
        c.until = day(16);
        QTest::newRow("days: the first after the last")
            << c << QString() << "期間の始め 2026/12/17 が終わり 2026/12/16 より後です。";
    }
    void selection()
    {
        QFETCH(ReportChoices, choices);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        const QList<TVersion> versions = sample();
        const ResultOf<QList<ReportVersion>> selected = ReportSelection::select(versions, choices);
        QCOMPARE(selected.error, error);
        // A result converts to true exactly when it carries no error. On failure the value must
        // still be an empty list, since shown() has to return an empty string for it.
        QCOMPARE(bool(selected), error.isEmpty());
        QCOMPARE(shown(selected.value), expected);
    }

    // The chosen entries go through the same layout: numbers stay, the
    // entry separator stands only between entries shown.
    void reportOfAChoice()
    {
        // Each template has a distinct text so that its place can be told from the report. The
        // period keeps a, b and c of version 1.0, and newest first puts them as 1, 3, 2. Three
        // entries need two separators, each leaving a blank line, and none follows the last one.
        OutputTemplates t = OutputTemplates::defaults();
        t.before = "%APPNAME%";
        t.after = "end";
        t.verSepa = "--";
        t.debSepa = "%N%";
        t.verFont = "[%NAME%]";
        t.debFont = "%NUMBER% %DATE% ";
        ReportChoices c = scoped(Scope::Dates, Order::DateDescending);
        c.since = day(14);
        c.until = day(16);
        const QList<TVersion> versions = sample();
        const QString report = BuildReport(ReportSelection::select(versions, c).value, "App", t, AppInformation{},
                                           DateText(QLocale::c()));
        QCOMPARE(report, QStringLiteral("App\r\n--\r\n[1.0]\r\n1 2026/12/16 a\r\n\r\n3 2026/12/16 c\r\n\r\n"
                                        "2 2026/12/14 b\r\n--\r\nend\r\n"));
        // The whole record, chosen or not, is the report as it always was.
        QCOMPARE(BuildReport(ReportSelection::select(versions, ReportChoices()).value, "App", t, AppInformation{},
                             DateText(QLocale::c())),
                 BuildReport(versions, "App", t, AppInformation{}, DateText(QLocale::c())));
    }

    void encodings_data()
    {
        QTest::addColumn<ReportChoices>("choices");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refused");
        const QString kana = QStringLiteral("かな\r\n表\r\n");
        // Neither ï nor ✅ exists in code page 932, while the other letters do. The refusal
        // therefore names just these two, in the order they occur.
        const QString outside = QStringLiteral("naïve ✅\r\n");
        ReportChoices c;
        QTest::newRow("cp932: kana, CR LF") << c << kana << QByteArray("\x82\xa9\x82\xc8\r\n\x95\x5c\r\n")
                                            << QString();
        QTest::newRow("cp932: outside the code page refused") << c << outside << QByteArray() << "ï✅";
        c.encoding = ReportChoices::Encoding::Utf8;
        c.crlf = true;
        QTest::newRow("utf-8, CR LF") << c << kana << QByteArray("\xe3\x81\x8b\xe3\x81\xaa\r\n\xe8\xa1\xa8\r\n")
                                      << QString();
        QTest::newRow("utf-8: outside cp932 kept")
            << c << outside << QByteArray("na\xc3\xafve \xe2\x9c\x85\r\n") << QString();
        // The report text comes with CR LF whatever is chosen, so LF is reached by dropping each
        // CR while encoding.
        c.crlf = false;
        QTest::newRow("utf-8, LF") << c << kana << QByteArray("\xe3\x81\x8b\xe3\x81\xaa\n\xe8\xa1\xa8\n")
                                   << QString();
        c.bom = true;
        QTest::newRow("utf-8, LF, BOM") << c << kana
                                        << QByteArray("\xef\xbb\xbf\xe3\x81\x8b\xe3\x81\xaa\n\xe8\xa1\xa8\n")
                                        << QString();
        // An empty report with a BOM still gives the three bytes of the mark.
        c.crlf = true;
        QTest::newRow("utf-8, CR LF, BOM") << c << QString() << QByteArray("\xef\xbb\xbf") << QString();
        // A BOM or an LF chosen for code page 932 is ignored: it is always
        // the file as the program has always written it.
        c.encoding = ReportChoices::Encoding::Cp932;
        c.crlf = false;
        c.bom = true;
        QTest::newRow("cp932 ignores the UTF-8 choices") << c << kana << QByteArray("\x82\xa9\x82\xc8\r\n\x95\x5c\r\n")
                                                         << QString();
    }
    void encodings()
    {
        QFETCH(ReportChoices, choices);
        QFETCH(QString, report);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refused);
        // The callback makes the error message out of the characters that cannot be encoded.
        // Handing them back unchanged lets the table compare them directly. A refused report must
        // give no bytes at all, not the part before the first bad character.
        const ResultOf<QByteArray> out =
            ReportFile::bytes(report, choices, [](const QString &characters) { return characters; });
        QCOMPARE(out.error, refused);
        QCOMPARE(out.value, bytes);
    }

    void days_data()
    {
        // An invalid QDate as the expected value means that the text is refused.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("dashes") << "2026-12-05" << QDate(2026, 12, 5);
        QTest::newRow("slashes") << "2026/12/05" << QDate(2026, 12, 5);
        QTest::newRow("no leading zeros") << "2026/1/5" << QDate(2026, 1, 5);
        QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29);
        QTest::newRow("no such day") << "2026-02-29" << QDate();
        QTest::newRow("month 13") << "2026-13-01" << QDate();
        QTest::newRow("mixed separators") << "2026-12/05" << QDate();
        QTest::newRow("two-digit year") << "26-12-05" << QDate();
        QTest::newRow("day first") << "05/12/2026" << QDate();
        QTest::newRow("words") << "yesterday" << QDate();
        // A plain number conversion would accept +1 as 1, so digits have to be checked as such.
        QTest::newRow("signs") << "2026-+1-05" << QDate();
        // QChar::isDigit() is true for these characters as well. Only ASCII digits may pass.
        QTest::newRow("full-width digits") << "２０２６-１２-０５" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void days()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        QCOMPARE(ReportChoiceText::day(text).value_or(QDate()), expected);
    }

    // The choices come back from the settings file as they were stored, and
    // the templates' section is left alone.
    void choicesInTheSettingsFile()
    {
        QTemporaryDir dir;
        const QString path = OutputSettingsFile::path(dir.path());
        // The file already holds another section, so storing the choices has to add to it and not
        // write it anew.
        const QByteArray templates = "[output]\r\nbefore=x\r\n";
        TestSupport::writeFile(path, templates);
        ReportChoices c;
        c.scope = Scope::Versions;
        c.version = "1.1";
        // The trailing blank must survive being stored and read, because version names match
        // exactly. The until date stays unset, so an open end has to come back as one too.
        c.from = "1.0 ";
        c.to = "2.0";
        c.since = day(3);
        c.order = Order::DateDescending;
        c.encoding = ReportChoices::Encoding::Utf8;
        c.crlf = true;
        c.bom = true;
        QVERIFY(ProfileFile::update(path, [&](ProfileFile &f) { return ReportChoicesFile::store(f, c); }));
        const QByteArray stored = TestSupport::readFile(path);
        // The earlier bytes must be unchanged at the start of the file, with the new section
        // directly behind them.
        QVERIFY2(stored.startsWith(templates + "[report]\r\nscope=versions\r\n"), stored.constData());
        ProfileFile file(path);
        QVERIFY(file.load());
        // The fallback is a default ReportChoices, so whatever differs from the defaults can only
        // have come from the file.
        QCOMPARE(ReportChoicesFile::reload(file, ReportChoices()), c);

        // Missing and unknown values leave the choice as it was.
        TestSupport::writeFile(path, "[report]\r\nscope=everything\r\norder=random\r\nsince=someday\r\n"
                                     "lineend=cr\r\n");
        QVERIFY(file.load());
        // Here the fallback is c, which differs from the defaults in scope, order and since. A bad
        // value that reset its field to the default would show.
        QCOMPARE(ReportChoicesFile::reload(file, c), c);
    }

    void proposedNames_data()
    {
        QTest::addColumn<ReportChoices>("choices");
        QTest::addColumn<QString>("expected");
        ReportChoices c;
        // An empty name means that nothing is proposed for a report of the whole record.
        QTest::newRow("whole: none") << c << QString();
        c.scope = Scope::Version;
        c.version = "1.2.0.0";
        QTest::newRow("version") << c << "日誌 1.2.0.0.txt";
        c.version = "a/b:c";
        QTest::newRow("characters no file name holds") << c << "日誌 a_b_c.txt";
        // The version set above stays in c but no longer shows in the name: the scope decides
        // which fields are used.
        c.scope = Scope::Versions;
        c.from = "1.0";
        c.to = "2.0";
        QTest::newRow("range") << c << "日誌 1.0-2.0.txt";
        c.scope = Scope::Dates;
        // Dates are written with dashes here, as a slash cannot stand in a file name.
        c.since = day(1);
        c.until = day(15);
        QTest::newRow("days") << c << "日誌 2026-12-01-2026-12-15.txt";
    }
    void proposedNames()
    {
        QFETCH(ReportChoices, choices);
        QFETCH(QString, expected);
        QCOMPARE(proposedReportName(QStringLiteral("日誌"), choices), expected);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// below it, where the full class is known.
QB_TEST_MAIN(TestReportChoices)

#include "tst_reportchoices.moc"
