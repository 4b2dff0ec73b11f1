// The history of a record file: the snapshots each save keeps, how they are
// thinned, and an old state brought back as a record of its own.
#include "RecordHistory.h"

#include "Cp932.h"
#include "ProfileFile.h"
#include "Record.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <memory>

namespace {

using RecordHistory::Stamp;

// The moment every thinning case is looked at from.
const QDateTime now(QDate(2027, 1, 10), QTime(12, 0), Qt::UTC);

// The text is parsed as local time and then relabelled as UTC, so the digits stay as written. With
// the zone set to Tokyo by initTestCase, a conversion in place of the relabelling would move every
// case by nine hours.
QDateTime at(const QString &text)
{
    // The pattern must match whole: a text with a fraction or a missing part gives an invalid
    // time, not an error.
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return t;
}

// "time" or "time=size" for each snapshot.
QList<Stamp> stamps(const QStringList &snapshots)
{
    QList<Stamp> out;
    for (const QString &s : snapshots) {
        const QStringList parts = s.split(QLatin1Char('='));
        // Without a "=size" part a snapshot counts as one byte, far too little to reach the
        // default size bound, so such cases are decided by age alone.
        out.append({at(parts[0]), parts.size() > 1 ? parts[1].toLongLong() : 1});
    }
    return out;
}

// Matches flags to snapshots by index, so the result comes in the order of the input and expected
// lists must be written in that order too. A flag list that is too short reads as "not kept"
// instead of running off the end, and the comparison then fails with readable output.
QStringList keptOf(const QStringList &snapshots, const QList<bool> &kept)
{
    QStringList out;
    for (qsizetype i = 0; i < snapshots.size(); ++i)
        if (kept.value(i))
            out << snapshots[i];
    return out;
}

QString timeText(const RecordHistory::Snapshot &s)
{
    // Milliseconds are part of the text because two snapshots may differ by nothing else.
    return s.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace

// Qt Test runs the private slots: for a slot X with an X_data, once per row, with init() before
// each run. The cases share nothing but m_dir, which init() replaces, so none may rely on files
// left by another.
class TestRecordHistory : public QObject
{
    Q_OBJECT

private:
    // The folder standing in for the program's own. Assigning a new one deletes the former folder
    // with its contents, so no path may be carried from one run to the next.
    std::unique_ptr<QTemporaryDir> m_dir;

    std::unique_ptr<Record> makeRecord(const QString &name)
    {
        // The date text is tied to the C locale and today is fixed at 2027-01-04, so what a record
        // writes does not depend on the machine or the day.
        auto r =
            std::make_unique<Record>(m_dir->path(), DateText(QLocale::c()), [] { return QDate(2027, 1, 4); });
        r->setAppName(name);
        return r;
    }
    QStringList programFolderFiles() const
    {
        // Files alone leaves out the history folder, which is a directory. Hidden is needed for
        // records whose file name starts with a dot, such as ".NET Helper.mod" or the ".mod" of
        // the empty name.
        return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QByteArray bytesOf(const QString &path) const { return TestSupport::readFile(path); }

private Q_SLOTS:
    void initTestCase()
    {
        // Local times in the names of records brought back are Japan's here.
        qputenv("TZ", "Asia/Tokyo");
        // The C library takes up a changed TZ for certain only on this call. From here on 04:08:25
        // UTC reads as 13:08:25 local time.
        tzset();
    }

    void init()
    {
        // Runs before each data row, so a row that keeps or saves something starts with no record
        // and no history.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // ---- thinning: which snapshots stay, by their times, seen at 2027-01-10 12:00.

    void thinning_data()
    {
        // Three bands of age are tested with their edges: under an hour, under 48 hours, under 60
        // days. A snapshot exactly at an edge belongs to the older band.
        QTest::addColumn<QStringList>("snapshots");
        QTest::addColumn<QStringList>("kept");
        // The typed parameters let the rows be written as plain braced lists, which cannot stand
        // to the right of a << operator.
        const auto row = [](const char *name, const QStringList &snapshots, const QStringList &kept) {
            QTest::newRow(name) << snapshots << kept;
        };
        // The oldest here is 59 minutes 59 seconds old, the last second in which every save stays,
        // even two from neighbouring seconds.
        row("every save of the last hour",
            {"2027-01-10 11:00:01", "2027-01-10 11:00:02", "2027-01-10 11:30:00", "2027-01-10 11:59:59"},
            {"2027-01-10 11:00:01", "2027-01-10 11:00:02", "2027-01-10 11:30:00", "2027-01-10 11:59:59"});
        // 11:00:00 is exactly one hour old, so it has to be the newest of the hour from 11:00.
        // 11:30 is newer and takes that place, though it is itself still in the band where all
        // stay.
        row("an hour old: only the newest of its hour", {"2027-01-10 11:00:00", "2027-01-10 11:30:00"},
            {"2027-01-10 11:30:00"});
        row("an hour old and alone in its hour", {"2027-01-10 11:00:00"}, {"2027-01-10 11:00:00"});
        // 10:59 is the newest of the hour from 10:00 and stays. 11:00 loses to 11:20: the hours
        // are those of the clock, not spans counted back from now.
        row("the older saves of an hour still going on go",
            {"2027-01-10 10:59:00", "2027-01-10 11:00:00", "2027-01-10 11:20:00"},
            {"2027-01-10 10:59:00", "2027-01-10 11:20:00"});
        // The first pair is 46 hours 55 minutes and 46 hours 5 minutes old, still in the hourly
        // band, so 13:55 stands for its hour. It is not weighed against other hours of that day.
        row("one an hour for two days",
            {"2027-01-08 13:05:00", "2027-01-08 13:55:00", "2027-01-09 09:05:00", "2027-01-09 09:10:00",
             "2027-01-09 09:59:59", "2027-01-10 10:00:00", "2027-01-10 10:40:00"},
            {"2027-01-08 13:55:00", "2027-01-09 09:59:59", "2027-01-10 10:40:00"});
        // 12:00 is exactly 48 hours old and falls under the daily rule. The newest of January 8 is
        // 13:00, so 12:00 goes even though the two are in different hours.
        row("two days old: only the newest of its day", {"2027-01-08 12:00:00", "2027-01-08 13:00:00"},
            {"2027-01-08 13:00:00"});
        // Days are counted in UTC. In Tokyo 08:00 and 17:30 UTC on December 1 lie on two different
        // dates, and a local count would keep 08:00 as well; here only 23:59:59 is left of that
        // day.
        row("one a day for 60 days",
            {"2026-12-01 08:00:00", "2026-12-01 17:30:00", "2026-12-01 23:59:59", "2027-01-02 00:00:00",
             "2027-01-02 10:00:00", "2027-01-07 18:00:00"},
            {"2026-12-01 23:59:59", "2027-01-02 10:00:00", "2027-01-07 18:00:00"});
        // From November 11 to January 10 is 19 + 31 + 10 = 60 days, so 12:00:00 is exactly at the
        // limit and goes, while one second later stays.
        row("nothing beyond 60 days", {"2026-06-01 10:00:00", "2026-11-11 12:00:00", "2026-11-11 12:00:01"},
            {"2026-11-11 12:00:01"});
        // 11:00 on January 8 is 49 hours old and 14:00 is 46 hours old. The newest of a day is
        // sought among all snapshots, not just those in the daily band, so 11:00 does not count as
        // the last of its day.
        row("the newest of a day is kept though older saves of the day are in the hourly part",
            {"2027-01-07 23:00:00", "2027-01-08 11:00:00", "2027-01-08 14:00:00"},
            {"2027-01-07 23:00:00", "2027-01-08 14:00:00"});
        // Its age is negative, which must not be mistaken for a great age.
        row("a save dated later than now (a clock set back) stays", {"2027-01-11 09:00:00"},
            {"2027-01-11 09:00:00"});
        // The flags have to line up with the list as it was given. An implementation that sorts
        // must map its answers back to the original positions.
        row("any order in, the same kept",
            {"2027-01-10 11:40:00", "2027-01-05 09:00:00", "2027-01-10 11:50:00", "2027-01-05 20:00:00",
             "2027-01-09 15:10:00", "2027-01-09 15:05:00"},
            {"2027-01-10 11:40:00", "2027-01-10 11:50:00", "2027-01-05 20:00:00", "2027-01-09 15:10:00"});
        // An empty history gives an empty list of flags, though there is no newest snapshot to
        // spare.
        row("none", {}, {});
    }
    void thinning()
    {
        QFETCH(QStringList, snapshots);
        QFETCH(QStringList, kept);
        QCOMPARE(keptOf(snapshots, RecordHistory::kept(stamps(snapshots), now)), kept);
    }

    // Thinning what an earlier thinning left gives what thinning every save
    // would: hours nest in days, so no save is kept now that an earlier
    // round removed, and the history keeps its shape as it ages.
    void thinningAgainAndAgainKeepsTheSameAsOnce()
    {
        // A save every ten minutes for three days up to now.
        QList<Stamp> saves;
        // Both ends are included: 72 hours of six saves and one more, 433 in all.
        for (QDateTime t = now.addDays(-3); t <= now; t = t.addSecs(600))
            saves.append({t, 1});
        // Turns flags back into a list of stamps, so that the outcome of one round can be the
        // input of the next.
        const auto survivors = [](const QList<Stamp> &s, const QList<bool> &kept) {
            QList<Stamp> out;
            for (qsizetype i = 0; i < s.size(); ++i)
                if (kept[i])
                    out.append(s[i]);
            return out;
        };
        // Compared as text, a failure shows the time that differs. Whole seconds are enough, since
        // every save here falls on one.
        const auto times = [](const QList<Stamp> &s) {
            QStringList out;
            for (const Stamp &t : s)
                out << t.time.toString(Qt::ISODate);
            return out;
        };
        // This list only shrinks from round to round, while saves stays complete as the yardstick
        // for thinning everything at once.
        QList<Stamp> thinned = saves;
        // 64 days in steps of an hour, so that every save passes through each band and past the
        // limit of 60 days.
        for (int hours = 0; hours <= 24 * 64; ++hours) {
            const QDateTime later = now.addSecs(3600LL * hours);
            thinned = survivors(thinned, RecordHistory::kept(thinned, later));
            // Left, the result of all rounds up to this hour; right, one round over every save.
            // They would part as soon as a round had removed a snapshot that a later one needs.
            QCOMPARE(times(thinned), times(survivors(saves, RecordHistory::kept(saves, later))));
            if (hours == 0)
                QCOMPARE(thinned.size(), 6 + 47 + 1); // the last hour's, one an hour, one a day
        }
        // By now even the save made at the starting moment is 64 days old. Age spares nothing, not
        // even the newest snapshot, unlike the size bound.
        QCOMPARE(thinned.size(), 0);
    }

    // ---- the size bound: "time=size"; every case under the age limits.

    void sizeBound_data()
    {
        QTest::addColumn<QStringList>("snapshots");
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<QStringList>("kept");
        // One daily, two hourly and three from the last hour, ten bytes each and 60 in all. All
        // six pass the age rules, so whatever goes in the rows that use them goes for size alone.
        const QStringList day{"2027-01-05 10:00:00=10", "2027-01-09 15:00:00=10", "2027-01-09 20:00:00=10",
                              "2027-01-10 11:10:00=10", "2027-01-10 11:20:00=10", "2027-01-10 11:40:00=10"};
        QTest::newRow("under the bound") << day << qint64(100) << day;
        // The bound is inclusive: a total of exactly 60 removes nothing.
        QTest::newRow("at the bound") << day << qint64(60) << day;
        // 60 is ten over, so one snapshot is enough: 11:10, the oldest of the last hour. The far
        // older ones stay, since they are the only trace of their time.
        QTest::newRow("the oldest of the last hour go first")
            << day << qint64(50)
            << QStringList{"2027-01-05 10:00:00=10", "2027-01-09 15:00:00=10", "2027-01-09 20:00:00=10",
                           "2027-01-10 11:20:00=10", "2027-01-10 11:40:00=10"};
        // Three have to go: 11:10, 11:20, then 15:00. 11:40 is spared as the newest of all, and
        // 20:00 because as the newest of January 9 it ranks with the daily ones.
        QTest::newRow("then the hourly ones")
            << day << qint64(30)
            << QStringList{"2027-01-05 10:00:00=10", "2027-01-09 20:00:00=10", "2027-01-10 11:40:00=10"};
        // After the three removals of the row before, 30 bytes are left. The next to go is January
        // 5, the older of the two that stand for a day.
        QTest::newRow("then the daily ones, oldest first")
            << day << qint64(20) << QStringList{"2027-01-09 20:00:00=10", "2027-01-10 11:40:00=10"};
        // 11:00 goes by age already, since 11:59 is the newest of its hour. 20:00 goes for size,
        // and then removal stops although 100 is still over 50: the latest state is never given up
        // for space.
        QTest::newRow("the newest stays though it alone is over the bound")
            << QStringList{"2027-01-09 20:00:00=10", "2027-01-10 11:00:00=10", "2027-01-10 11:59:00=100"}
            << qint64(50) << QStringList{"2027-01-10 11:59:00=100"};
        // 55 bytes against 20: removing the 40 leaves 15, so one removal is enough. What counts is
        // the sum of sizes, not the number of snapshots.
        QTest::newRow("sizes as they come: a large old one makes room for small new ones")
            << QStringList{"2027-01-10 11:01:00=40", "2027-01-10 11:02:00=5", "2027-01-10 11:03:00=5",
                           "2027-01-10 11:04:00=5"}
            << qint64(20)
            << QStringList{"2027-01-10 11:02:00=5", "2027-01-10 11:03:00=5", "2027-01-10 11:04:00=5"};
        // Twice 33554432 is exactly 64 MB, and the single byte more pushes the total over, so the
        // oldest goes. The -1 marks the row as one that passes no bound.
        QTest::newRow("64 MB by default")
            << QStringList{"2027-01-10 11:01:00=33554432", "2027-01-10 11:02:00=33554432",
                           "2027-01-10 11:03:00=1"}
            << qint64(-1) << QStringList{"2027-01-10 11:02:00=33554432", "2027-01-10 11:03:00=1"};
    }
    void sizeBound()
    {
        QFETCH(QStringList, snapshots);
        QFETCH(qint64, bound);
        QFETCH(QStringList, kept);
        // A negative bound is only this table's sign for leaving the argument out; it is never
        // passed on.
        const QList<bool> result = bound < 0 ? RecordHistory::kept(stamps(snapshots), now)
                                             : RecordHistory::kept(stamps(snapshots), now, bound);
        QCOMPARE(keptOf(snapshots, result), kept);
    }

    // ---- keeping a snapshot.

    void keepWritesThinsAndSkipsWhatIsHeld()
    {
        // keep() gets the bytes from its caller, so no record file has to exist at this path.
        const QString record = m_dir->filePath(QStringLiteral("Tool.mod"));
        const QDateTime t0(QDate(2027, 1, 4), QTime(4, 8, 25, 123), Qt::UTC);
        // Each keep() thins as seen from the time it is given. One day before t0 this snapshot is
        // 59 days and one hour old and stays; at t0 it is 60 days and one hour old and goes.
        QVERIFY(RecordHistory::keep(record, "old state", t0.addDays(-60).addSecs(-3600)));
        QVERIFY(RecordHistory::keep(record, "day before", t0.addDays(-1)));
        QCOMPARE(RecordHistory::snapshots(record).size(), 2);

        // Nothing of an empty file, nor what the newest snapshot holds.
        QVERIFY(RecordHistory::keep(record, "", t0));
        QVERIFY(RecordHistory::keep(record, "day before", t0));
        QCOMPARE(RecordHistory::snapshots(record).size(), 2);

        // A new one thins the rest: the snapshot of over 60 days ago goes.
        QVERIFY(RecordHistory::keep(record, "before the slip", t0));
        // The moment is the same as for the snapshot before. The later one moves on by a
        // millisecond, from .123 to .124, so it neither overwrites the earlier nor loses its place
        // as the newest.
        QVERIFY(RecordHistory::keep(record, "after the slip", t0));
        // The list comes newest first, which is why the other cases take first() for the latest
        // snapshot.
        const QList<RecordHistory::Snapshot> all = RecordHistory::snapshots(record);
        QStringList seen;
        for (const RecordHistory::Snapshot &s : all)
            seen << timeText(s) + QLatin1Char('=') + QString::fromLatin1(bytesOf(s.path));
        QCOMPARE(seen, (QStringList{"2027-01-04 04:08:25.124=after the slip",
                                    "2027-01-04 04:08:25.123=before the slip",
                                    "2027-01-03 04:08:25.123=day before"}));
        // The file name carries the time in UTC, down to the millisecond and marked with Z, so it
        // does not depend on the time zone of the machine.
        QCOMPARE(QFileInfo(all.first().path).fileName(), QStringLiteral("20270104-040825.124Z.mod"));
        QCOMPARE(all.first().size, qint64(14));
        QCOMPARE(QFileInfo(all.first().path).absolutePath(),
                 m_dir->filePath(QStringLiteral(".quillbar-history/Tool.mod")));
        // The chooser's folder holds no new file.
        QCOMPARE(programFolderFiles(), QStringList());
    }

    // Files in the history folder that are no snapshot (a write cut short,
    // a file put there by hand) are neither listed nor removed.
    void otherFilesInTheHistoryAreLeftAlone()
    {
        const QString record = m_dir->filePath(QStringLiteral("Tool.mod"));
        const QString folder = RecordHistory::folderOf(record);
        // keep() has not run yet, so the folder has to be made here for the stray files.
        QVERIFY(QDir().mkpath(folder));
        // Most are near misses of a snapshot's name: a random suffix after it, a date alone, a
        // month 13, an underscore for the hyphen, and a full-width digit, which a loose test for
        // digits would accept.
        const QStringList others{"notes.txt",
                                 "20270104-040825.123Z.mod.AbCdEf",
                                 "2027-01-04.mod",
                                 "20271304-040825.123Z.mod",
                                 "20270104_040825.123Z.mod",
                                 "2027010４-040825.123Z.mod"};
        for (const QString &name : others)
            TestSupport::writeFile(QDir(folder).filePath(name), "x");
        QVERIFY(RecordHistory::keep(record, "state", now));
        QCOMPARE(RecordHistory::snapshots(record).size(), 1);
        // 90 days later the first snapshot is past the age limit and goes, so the one counted next
        // is "later state". This shows that a thinning really ran with the stray files present.
        QVERIFY(RecordHistory::keep(record, "later state", now.addDays(90)));
        QCOMPARE(RecordHistory::snapshots(record).size(), 1);
        for (const QString &name : others)
            QVERIFY2(QFileInfo::exists(QDir(folder).filePath(name)), qPrintable(name));
    }

    // ---- the save path: a save that replaces a file keeps what it held.

    void saveKeepsWhatTheFileHeld_data()
    {
        QTest::addColumn<QString>("before"); // the file before the save
        QTest::addColumn<QString>("write");  // what the save writes
        QTest::addColumn<bool>("kept");
        // The columns name the state of the file, the kind of save, and whether one snapshot is
        // expected. There is one only if the file held something and the save changed it.
        QTest::newRow("a changed entry") << "saved"
                                         << "record" << true;
        QTest::newRow("the application information") << "saved"
                                                     << "information" << true;
        QTest::newRow("a file written by hand") << "by hand"
                                                << "record" << true;
        QTest::newRow("a missing file") << "missing"
                                        << "record" << false;
        QTest::newRow("an empty file") << "empty"
                                       << "record" << false;
        QTest::newRow("a save that changes nothing") << "saved"
                                                     << "nothing" << false;
    }
    void saveKeepsWhatTheFileHeld()
    {
        QFETCH(QString, before);
        QFETCH(QString, write);
        QFETCH(bool, kept);
        const auto r = makeRecord(QStringLiteral("Tool"));
        if (before == QLatin1String("saved")) {
            r->SetDebugText(0, 0, QStringLiteral("first"));
            // This save replaces no file, so it leaves no snapshot and the count below still
            // starts at zero.
            QVERIFY(r->SaveRecord());
        } else if (before == QLatin1String("by hand")) {
            // These bytes are not what the program itself would write, so the snapshot has to be a
            // copy of the file, not the loaded record written out again.
            TestSupport::writeFile(r->recordPath(), "[debug]\r\ntext0-0=by hand\r\n");
            QVERIFY(r->LoadRecord(QStringLiteral("Tool")));
        } else if (before == QLatin1String("empty")) {
            TestSupport::writeFile(r->recordPath(), "");
        }
        // Read before the save, since afterwards only the snapshot still has these bytes.
        const QByteArray held = bytesOf(r->recordPath());
        QCOMPARE(RecordHistory::snapshots(r->recordPath()).size(), 0);

        if (write == QLatin1String("record"))
            r->SetDebugText(0, 0, QStringLiteral("second"));
        // Two ways of writing the file are covered: changing it in place through changeRecordFile,
        // and SaveRecord writing the entries. For "nothing" SaveRecord runs with no change made
        // before it.
        const Result saved =
            write == QLatin1String("information") ? r->changeRecordFile([](ProfileFile &file) {
                file.setText(QStringLiteral("application"), QStringLiteral("creator"), QStringLiteral("me"));
                return Result::success();
            })
                                                  : r->SaveRecord();
        QVERIFY(saved);

        const QList<RecordHistory::Snapshot> snapshots = RecordHistory::snapshots(r->recordPath());
        QCOMPARE(snapshots.size(), kept ? 1 : 0);
        if (kept) {
            QCOMPARE(bytesOf(snapshots.first().path), held);
            // The snapshot carries the real time of the save, not the fixed date given to
            // makeRecord; the minute allows for a slow run.
            QVERIFY(qAbs(snapshots.first().time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
            QVERIFY(bytesOf(r->recordPath()) != held);
        }
        QCOMPARE(programFolderFiles(), QStringList{QStringLiteral("Tool.mod")});
    }

    // Every name the program allows has a history of its own, which is
    // never another record's and never shows among the record files.
    void everyNameHasAHistoryOfItsOwn_data()
    {
        // Each pair would share a folder if its name were made carelessly, for instance by
        // dropping the suffix or a leading dot, or by taking "." and ".." as they are.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("other");
        QTest::newRow("plain") << QStringLiteral("Tool") << QStringLiteral("Tool.mod");
        QTest::newRow("a leading dot") << QStringLiteral(".NET Helper") << QStringLiteral("NET Helper");
        QTest::newRow("the empty name") << QString() << QStringLiteral(".");
        QTest::newRow("one dot") << QStringLiteral(".") << QStringLiteral("..");
        QTest::newRow("two dots") << QStringLiteral("..") << QStringLiteral("...");
        // This record's file is ".quillbar-history.mod", right beside the folder that holds all
        // histories, and the other's is the same with a further ".mod".
        QTest::newRow("the history's own name")
            << QStringLiteral(".quillbar-history") << QStringLiteral(".quillbar-history.mod");
        QTest::newRow("Japanese") << QStringLiteral("予定表ツール～改") << QStringLiteral("予定表ツール");
        // 244 bytes and the four of ".mod" make a file name of 248 bytes.
        QTest::newRow("244 ASCII bytes") << QString(244, QLatin1Char('x')) << QString(243, QLatin1Char('x'));
        // A kana takes three bytes in UTF-8, so 80 of them and four letters are again 244 bytes.
        // The limit is one of bytes, not characters.
        QTest::newRow("244 bytes of kana")
            << QString(80, QChar(0x30A2)) + QStringLiteral("wxyz") << QString(80, QChar(0x30A2));
    }
    void everyNameHasAHistoryOfItsOwn()
    {
        QFETCH(QString, name);
        QFETCH(QString, other);
        QVERIFY(Record::checkName(name));
        QVERIFY(Record::checkName(other));
        for (const QString &n : {name, other}) {
            const auto r = makeRecord(n);
            // The first save creates the file and keeps nothing; the second keeps the first text.
            // Each name thus ends with exactly one snapshot.
            for (const QString &text : {QStringLiteral("one of ") + n, QStringLiteral("two of ") + n}) {
                r->SetDebugText(0, 0, text);
                const Result saved = r->SaveRecord();
                QVERIFY2(saved, qPrintable(saved.error));
            }
        }
        // A new record with nothing but the name set, so the history is found by the path and not
        // by anything the saving object remembers. Two snapshots here would mean that the other
        // name shares the folder.
        const auto r = makeRecord(name);
        const QList<RecordHistory::Snapshot> snapshots = RecordHistory::snapshots(r->recordPath());
        QCOMPARE(snapshots.size(), 1);
        const ResultOf<QList<TVersion>> read = RecordHistory::read(snapshots.first(), r->dateText());
        QVERIFY2(read, qPrintable(read.error));
        QCOMPARE(read.value.at(0).Debugs.at(0).Text, QStringLiteral("one of ") + name);
        QStringList expected{name + QStringLiteral(".mod"), other + QStringLiteral(".mod")};
        // Both lists are sorted the same way, because the order of a folder listing need not be
        // that of QString.
        expected.sort();
        QStringList files = programFolderFiles();
        files.sort();
        QCOMPARE(files, expected);
    }

    // The history is only a safety net: when it cannot take the snapshot,
    // the record is saved all the same, and nothing of the history goes.
    void aSnapshotThatCannotBeWrittenStopsNoSave_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("a file in the history folder's place") << "file";
        QTest::newRow("the record's history folder takes no new file") << "locked";
        QTest::newRow("the disk full for the snapshot") << "full";
    }
    void aSnapshotThatCannotBeWrittenStopsNoSave()
    {
        QFETCH(QString, fault);
        const auto r = makeRecord(QStringLiteral("Tool"));
        // Too large for the full disk below, where the new record still fits.
        r->SetDebugText(0, 0, QString(3000, QLatin1Char('a')));
        QVERIFY(r->SaveRecord());
        const QString folder = RecordHistory::folderOf(r->recordPath());
        // A snapshot so old that the next thinning would remove it.
        QVERIFY(RecordHistory::keep(r->recordPath(), "very old", now.addYears(-1)));
        QCOMPARE(RecordHistory::snapshots(r->recordPath()).size(), 1);
        if (fault == QLatin1String("file")) {
            // rmdir removes only an empty folder, so the record's own folder has to go before its
            // parent makes room for the plain file.
            QVERIFY(QDir(folder).removeRecursively());
            QVERIFY(QDir(m_dir->path()).rmdir(QStringLiteral(".quillbar-history")));
            TestSupport::writeFile(m_dir->filePath(QStringLiteral(".quillbar-history")), "not a folder");
        } else if (fault == QLatin1String("locked") && !TestSupport::lockFolder(folder)) {
            // Where the lock has no effect the case would prove nothing. It is undone before
            // skipping, so that the temporary folder can be deleted.
            TestSupport::unlockFolder(folder);
            QSKIP("no way to make a folder refuse new files here");
        }
        const QByteArray held = bytesOf(r->recordPath());
        r->SetDebugText(0, 0, QStringLiteral("x"));
        const auto keepAndSave = [&] {
            // The braces fix the order from left to right: the snapshot is tried first, then the
            // save. Both results are returned unchecked, so that nothing is asserted while the
            // disk is limited.
            return std::pair{RecordHistory::keep(r->recordPath(), held, now), r->SaveRecord()};
        };
        // The limit of 1000 lies between the two sizes: the held state has over 3000 bytes and
        // cannot be kept, while the new record fits.
        const auto [cannotKeep, saved] =
            fault == QLatin1String("full") ? TestSupport::withFullDisk(keepAndSave, 1000) : keepAndSave();

        // Listed and unlocked before the first check, because a failed check leaves the function
        // at once and would leave the folder locked. The listing takes in hidden files, so a
        // half-written snapshot would be counted as well.
        const QStringList inHistory = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (fault == QLatin1String("locked"))
            TestSupport::unlockFolder(folder);
        QVERIFY(!cannotKeep);
        // The message names the record and its history folder. Both paths go into one arg() call,
        // so a percent sign in the first is not taken for a place marker.
        QCOMPARE(cannotKeep.error,
                 QStringLiteral("%1 の履歴を %2 に残せません。")
                     .arg(QDir::toNativeSeparators(r->recordPath()), QDir::toNativeSeparators(folder)));
        QVERIFY2(saved, qPrintable(saved.error));
        QVERIFY(bytesOf(r->recordPath()).contains("text0-0=x\r\n"));
        // Confirms what the full disk case rests on: the new record really is smaller than the
        // limit.
        QVERIFY(bytesOf(r->recordPath()).size() < 1000);
        if (fault == QLatin1String("file"))
            QCOMPARE(bytesOf(m_dir->filePath(QStringLiteral(".quillbar-history"))),
                     QByteArray("not a folder"));
        else // nothing new, and the old one, which a thinning would remove, still there
            QCOMPARE(inHistory.size(), 1);
    }

    // ---- what a snapshot holds against the record now.

    void compare_data()
    {
        // The counts are of entry texts found on one side only. The flag is stricter: it is false
        // for any change, even one of a date or a version number, which leaves both counts at
        // zero.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("onlyThen");
        QTest::addColumn<int>("onlyNow");
        QTest::addColumn<bool>("same");
        QTest::newRow("nothing") << "" << 0 << 0 << true;
        QTest::newRow("an entry typed over") << "edit" << 1 << 1 << false;
        QTest::newRow("an entry deleted") << "delete entry" << 1 << 0 << false;
        // Version 1 holds "b" and "c", so two texts are found only in the old state.
        QTest::newRow("a version deleted") << "delete version" << 2 << 0 << false;
        QTest::newRow("an entry added") << "add entry" << 0 << 1 << false;
        // Equal texts are counted one by one: two of "twin" then and one now leave one over. A
        // comparison of mere sets would find nothing.
        QTest::newRow("one of two equal texts deleted") << "delete twin" << 1 << 0 << false;
        QTest::newRow("a date only") << "date" << 0 << 0 << false;
        QTest::newRow("a version renamed") << "rename" << 0 << 0 << false;
    }
    void compare()
    {
        QFETCH(QString, change);
        QFETCH(int, onlyThen);
        QFETCH(int, onlyNow);
        QFETCH(bool, same);
        // Version 0 gets "a", "twin", "twin" and version 1 gets "b", "c". The first entry of each
        // version is there from the start; the others need AddDebug before their text can be set.
        const auto r = makeRecord(QStringLiteral("Tool"));
        r->SetDebugText(0, 0, QStringLiteral("a"));
        r->AddDebug(0);
        r->SetDebugText(0, 1, QStringLiteral("twin"));
        r->AddDebug(0);
        r->SetDebugText(0, 2, QStringLiteral("twin"));
        r->AddVersion(2, 0, 0, 0);
        r->SetDebugText(1, 0, QStringLiteral("b"));
        r->AddDebug(1);
        r->SetDebugText(1, 1, QStringLiteral("c"));
        // Taken as a copy before the change; a reference could follow the record and make the two
        // sides equal.
        const QList<TVersion> then = r->Versions();
        if (change == QLatin1String("edit"))
            r->SetDebugText(1, 1, QStringLiteral("typed over"));
        else if (change == QLatin1String("delete entry"))
            r->DeleteDebug(0, 0);
        else if (change == QLatin1String("delete version"))
            r->DeleteVersion(1);
        else if (change == QLatin1String("add entry"))
            r->AddDebug(1);
        else if (change == QLatin1String("delete twin"))
            r->DeleteDebug(0, 2);
        else if (change == QLatin1String("date"))
            r->SetDebugDate(1, 0, QDate(2000, 1, 1));
        else if (change == QLatin1String("rename"))
            r->SetVersionName(1, 3, 0, 0, 0);
        // The order of the arguments matters: the old state comes first, and swapping them would
        // exchange the two counts.
        const RecordHistory::Difference d = RecordHistory::compare(then, r->Versions());
        QCOMPARE(d.onlyThen, onlyThen);
        QCOMPARE(d.onlyNow, onlyNow);
        QCOMPARE(d.same, same);
    }

    // ---- an old state brought back as a record of its own.

    void bringBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("there"); // files there before: "name=bytes", "*" the snapshot's
        QTest::addColumn<QString>("expected");
        // The snapshot of 04:08:25 UTC is named by local time, here 13:08:25. This is what the
        // zone set in initTestCase is for.
        const QString stamped = QStringLiteral("Tool (20270104-130825)");
        QTest::newRow("a free name") << "Tool" << QStringList{} << stamped;
        // A file with the same bytes is the wanted record already, so its name is given back and
        // no "-2" is made.
        QTest::newRow("brought back before, unchanged")
            << "Tool" << QStringList{stamped + QStringLiteral("=*")} << stamped;
        // Without its last character the name ends before the bracket, so the number goes inside:
        // "(20270104-130825-2)".
        QTest::newRow("brought back before and changed since")
            << "Tool" << QStringList{stamped + QStringLiteral("=changed")} << stamped.chopped(1) + "-2)";
        QTest::newRow("the second name taken too")
            << "Tool"
            << QStringList{stamped + QStringLiteral("=changed"),
                           stamped.chopped(1) + QStringLiteral("-2)=other")}
            << stamped.chopped(1) + "-3)";
        // A folder takes the name as much as a file does, so the next number is used.
        QTest::newRow("a folder in the way")
            << "Tool" << QStringList{stamped + QStringLiteral("=/")} << stamped.chopped(1) + "-2)";
        QTest::newRow("a leading dot") << ".NET" << QStringList{} << ".NET (20270104-130825)";
        QTest::newRow("the empty name") << "" << QStringList{} << " (20270104-130825)";
    }
    void bringBack()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, there);
        QFETCH(QString, expected);
        const QString record = m_dir->filePath(name + QStringLiteral(".mod"));
        const QByteArray state = "[debug]\r\ntext0-0=before the slip\r\n";
        // The half second is cut off, not rounded: the name says 25, not 26.
        QVERIFY(
            RecordHistory::keep(record, state, QDateTime(QDate(2027, 1, 4), QTime(4, 8, 25, 500), Qt::UTC)));
        const RecordHistory::Snapshot snapshot = RecordHistory::snapshots(record).first();
        QHash<QString, QByteArray> before;
        for (const QString &t : there) {
            const QString file = m_dir->filePath(t.section(QLatin1Char('='), 0, 0) + QStringLiteral(".mod"));
            const QString bytes = t.section(QLatin1Char('='), 1);
            if (bytes == QLatin1String("/")) {
                // Nothing goes into before for a folder, as there are no bytes to compare later.
                QVERIFY(QDir().mkpath(file));
                continue;
            }
            before[file] = bytes == QLatin1String("*") ? state : bytes.toLatin1();
            TestSupport::writeFile(file, before[file]);
        }

        const ResultOf<QString> back = RecordHistory::bringBack(m_dir->path(), name, snapshot);

        QVERIFY2(back, qPrintable(back.error));
        QCOMPARE(back.value, expected);
        QCOMPARE(bytesOf(m_dir->filePath(expected + QStringLiteral(".mod"))), state);
        // No file that was there may be overwritten, whichever name was chosen in the end.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(bytesOf(it.key()), it.value());
        // A record like any other.
        const auto r = makeRecord(QStringLiteral("x"));
        // Loaded by the name that was returned, into a record that had another one, which shows
        // that the value is a record name, without ".mod".
        QVERIFY(r->LoadRecord(back.value));
        QCOMPARE(r->Versions().at(0).Debugs.at(0).Text, QStringLiteral("before the slip"));
    }

    // The name gives way so that the file name fits, and the record brought
    // back can be saved, and brought back from, again.
    void bringBackTheLongestNames_data()
    {
        QTest::addColumn<QString>("name");
        // The stamp " (20270104-130825)" adds 18 bytes, and with ".mod" the file name would reach
        // 266, more than the 255 that common file systems take. So the name itself has to be
        // shortened.
        QTest::newRow("244 ASCII bytes") << QString(244, QLatin1Char('x'));
        QTest::newRow("244 bytes of kana") << QString(80, QChar(0x30A2)) + QStringLiteral("wxyz");
    }
    void bringBackTheLongestNames()
    {
        QFETCH(QString, name);
        const auto r = makeRecord(name);
        QVERIFY(r->SaveRecord());
        r->SetDebugText(0, 0, QStringLiteral("changed"));
        // The second save keeps the state of the first, which gives round 0 a snapshot to bring
        // back.
        QVERIFY(r->SaveRecord());
        // From the second round on, the name brought back already carries a stamp, so the
        // shortening is tried on its own results too.
        for (int round = 0; round < 3; ++round) {
            const QList<RecordHistory::Snapshot> snapshots = RecordHistory::snapshots(r->recordPath());
            QVERIFY(!snapshots.isEmpty());
            const ResultOf<QString> back =
                RecordHistory::bringBack(m_dir->path(), r->AppName(), snapshots.first());
            QVERIFY2(back, qPrintable(back.error));
            QVERIFY(Record::checkName(back.value));
            // Compared with the first name in every round, so repeated shortening must not eat
            // into the start, by which the user knows the record.
            QVERIFY(back.value.startsWith(name.left(40)));
            // 248 bytes are the 244 of the longest names tried here and the ".mod".
            QVERIFY(QFile::encodeName(back.value + QStringLiteral(".mod")).size() <= 248);
            // Loading moves r to the new name, so recordPath() and AppName() follow in the next
            // round. The saves below give that name a history of its own.
            QVERIFY(r->LoadRecord(back.value));
            r->SetDebugText(0, 0, QStringLiteral("changed in round %1").arg(round));
            QVERIFY(r->SaveRecord());
            r->SetDebugText(0, 0, QStringLiteral("changed again in round %1").arg(round));
            QVERIFY(r->SaveRecord());
        }
    }
};

// Starts the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRecordHistory)
#include "tst_recordhistory.moc"
