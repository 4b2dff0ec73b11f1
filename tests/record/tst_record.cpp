/*
 * Runs Record against real files in a temporary folder and checks editing, saving, loading, rescue
 * copies, snapshots and what happens when another program touches the file. Before each data row
 * init() makes a new folder and sets a fixed day. A test then builds a Record, drives it, and
 * compares either the summary() text of its versions or the raw bytes of its .mod file. Records
 * ask a callback for today's date, and that callback reads m_today, so a test moves the day by
 * assigning that field before the call that should see it. Expected bytes come from fixture files
 * or are spelled out in CP932, the encoding record files are written in.
 */
#include "Record.h"

#include "Cp932.h"
#include "KnownFile.h"
#include "ProfileFile.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <memory>
#include <optional>
#include <thread>

namespace {

using TestSupport::summary;

// The date expected for an entry whose stored date is absent or unreadable. A version in the same
// position takes today's date instead, so the two fallbacks can be told apart in a summary.
const QString dayZeroIso = QStringLiteral("1899-12-30");

// Builds a default entry the way summary() prints one, text and ISO date joined by "@". The text
// is asked from Record itself, so the expectations hold if its wording changes.
QString defaultEntry(const QString &isoDate)
{
    return Record::defaultEntryText() + QLatin1Char('@') + isoDate;
}

// Reads one file of a case folder below profile/ in the test data. Several callers check the
// result for emptiness first, because empty bytes would also match a record file that was not
// written.
QByteArray fixture(const QString &caseName, const QString &file)
{
    return TestSupport::readFile(TestSupport::dataDir() + QStringLiteral("/profile/") + caseName +
                                 QLatin1Char('/') + file);
}

// The message a failed write must carry. The path goes through toNativeSeparators because the
// message shows it in the platform's own form.
QString cannotWrite(const QString &path)
{
    return QStringLiteral("%1 に書き込めません").arg(QDir::toNativeSeparators(path));
}

} // namespace

// QtTest runs the private slots as tests; a slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row. The helpers stand in the plain private section so
// that they are not run as tests.
class TestRecord : public QObject
{
    Q_OBJECT

private:
    // Folder of the running row. Assigning a new one in init() destroys the previous
    // QTemporaryDir, which deletes its files, so nothing carries over between rows.
    std::unique_ptr<QTemporaryDir> m_dir;
    // What the records built here take for today. It is read at the moment a record asks, so a new
    // value also reaches records that exist already.
    QDate m_today;

    // Builds a record in the C locale that keeps its file in the temporary folder unless another
    // folder is given. The callback captures this and reads m_today on every call, so the record
    // must not outlive the test object.
    std::unique_ptr<Record> makeRecord(const QString &programDir = {})
    {
        return std::make_unique<Record>(programDir.isEmpty() ? m_dir->path() : programDir,
                                        DateText(QLocale::c()), [this] { return m_today; });
    }
    // Works out the file of a name independently of Record::recordPath(). The suffix is appended,
    // not swapped in, so the name ".." gives "...mod".
    QString pathOf(const QString &name) const { return m_dir->filePath(name + QStringLiteral(".mod")); }
    // Puts a file in place behind the records' back, as another program would. A record that has
    // already saved under this name will see it as a change made elsewhere.
    void writeRecordFile(const QString &name, const QString &content)
    {
        bool ok = false;
        const QByteArray bytes = Cp932::encode(content, &ok);
        // Content that CP932 cannot hold would otherwise be written damaged. QVERIFY returns from
        // this helper alone: the test is marked failed, but its caller runs on without the file.
        QVERIFY(ok);
        TestSupport::writeFile(pathOf(name), bytes);
    }

    // The record of the diary fixtures: 1.0.0.0 with one entry of two lines,
    // 1.0.1.0 with two entries, each dated the day it was added.
    void buildTwoVersions(Record &r)
    {
        // The day must be set before each step that creates something, since versions and entries
        // are dated when they are made. The method leaves m_today at 2005-02-15, so a caller that
        // needs another day sets it afterwards.
        m_today = QDate(2005, 1, 31);
        r.ResetRecord();
        r.SetDebugText(0, 0, QStringLiteral("起動時に落ちる\r\n再現手順：メニュー→表示"));
        m_today = QDate(2005, 2, 14);
        r.AddVersion(1, 0, 1, 0);
        // AddVersion has already given the version one default entry, so entry 0 exists and needs
        // just its text. The second entry has to be added with AddDebug first.
        r.SetDebugText(1, 0, QStringLiteral("ソフトの表示が遅い"));
        m_today = QDate(2005, 2, 15);
        r.AddDebug(1);
        r.SetDebugText(1, 1, QStringLiteral("予定表の保存で例外"));
    }

    // Versions named 1.0.0.0, 2.0.0.0, 3.0.0.0 with the entries A0; B0, B1;
    // C0, C1, C2.
    void buildThreeVersions(Record &r)
    {
        const QStringList letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        r.SetDebugText(0, 0, QStringLiteral("A0"));
        for (int i = 1; i < 3; ++i) {
            r.AddVersion(i + 1, 0, 0, 0);
            for (int j = 0; j <= i; ++j) {
                if (j > 0)
                    r.AddDebug(i);
                r.SetDebugText(i, j, letters[i] + QString::number(j));
            }
        }
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The date of the first version in the diary fixtures, which lets the initial record match
        // its fixture without touching the day.
        m_today = QDate(2005, 1, 31);
    }

    void initialRecord()
    {
        const auto r = makeRecord();
        QCOMPARE(r->AppName(), QStringLiteral("新規アプリケーション"));
        // summary() prints name@date[text@date,...] for a version and puts " | " between versions.
        // A new record has one version with one default entry, both dated today.
        QCOMPARE(summary(r->Versions()),
                 QStringLiteral("1.0.0.0@2005-01-31[%1]").arg(defaultEntry("2005-01-31")));
        QCOMPARE(r->recordPath(), m_dir->path() + QStringLiteral("/新規アプリケーション.mod"));
    }

    void resetRecordLeavesTheInitialRecordAndTheName()
    {
        const auto r = makeRecord();
        buildThreeVersions(*r);
        // The name is set to something other than the initial one; otherwise a reset that also
        // reset the name would go unnoticed.
        r->setAppName(QStringLiteral("Editor"));
        QSignalSpy replaced(r.get(), &Record::replaced);
        // A different day from the one the record was built on, so that the comparison fails if
        // the reset keeps an old date.
        m_today = QDate(2006, 3, 1);

        r->ResetRecord();

        QCOMPARE(summary(r->Versions()),
                 QStringLiteral("1.0.0.0@2006-03-01[%1]").arg(defaultEntry("2006-03-01")));
        QCOMPARE(r->AppName(), QStringLiteral("Editor"));
        QCOMPARE(replaced.count(), 1);
    }

    void addVersion_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QList<int>{1, 2, 0, 15} << QStringLiteral("1.2.0.15");
        QTest::newRow("zeros") << QList<int>{0, 0, 0, 0} << QStringLiteral("0.0.0.0");
        QTest::newRow("largest") << QList<int>{1000, 1000, 1000, 1000}
                                 << QStringLiteral("1000.1000.1000.1000");
    }
    // Checks both halves of the result: the existing version keeps its date and text, and the new
    // one goes to the end with 2005-02-14 on itself and on its default entry.
    void addVersion()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(QString, name);
        const auto r = makeRecord();
        r->SetDebugText(0, 0, QStringLiteral("first"));
        m_today = QDate(2005, 2, 14);

        r->AddVersion(numbers[0], numbers[1], numbers[2], numbers[3]);

        QCOMPARE(summary(r->Versions()),
                 QStringLiteral("1.0.0.0@2005-01-31[first@2005-01-31] | %1@2005-02-14[%2]")
                     .arg(name, defaultEntry("2005-02-14")));
    }

    // Version names are not unique, and nothing may treat them as keys: versions are addressed by
    // their index. The initial version has this name as well, so three equal ones result.
    void addVersionTwiceGivesTwoEqualNames()
    {
        const auto r = makeRecord();
        r->AddVersion(1, 0, 0, 0);
        r->AddVersion(1, 0, 0, 0);
        const QString one = QStringLiteral("1.0.0.0@2005-01-31[%1]").arg(defaultEntry("2005-01-31"));
        QCOMPARE(summary(r->Versions()), QStringList({one, one, one}).join(QStringLiteral(" | ")));
    }

    // The rows remove from the front, the middle and the end, since what has to move up differs:
    // deleting index 0 moves two versions, index 1 moves one, index 2 none.
    void deleteVersion_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("left");
        const QString a = QStringLiteral("1.0.0.0@2005-01-31[A0@2005-01-31]");
        const QString b = QStringLiteral("2.0.0.0@2005-01-31[B0@2005-01-31,B1@2005-01-31]");
        const QString c = QStringLiteral("3.0.0.0@2005-01-31[C0@2005-01-31,C1@2005-01-31,C2@2005-01-31]");
        QTest::newRow("first") << 0 << QStringList{b, c};
        QTest::newRow("middle") << 1 << QStringList{a, c};
        QTest::newRow("last") << 2 << QStringList{a, b};
    }
    void deleteVersion()
    {
        QFETCH(int, index);
        QFETCH(QStringList, left);
        const auto r = makeRecord();
        buildThreeVersions(*r);
        r->DeleteVersion(index);
        QCOMPARE(summary(r->Versions()), left.join(QStringLiteral(" | ")));
    }

    void deleteDebug_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("left");
        QTest::newRow("first") << 0 << QStringLiteral("C1@2005-01-31,C2@2005-01-31");
        QTest::newRow("middle") << 1 << QStringLiteral("C0@2005-01-31,C2@2005-01-31");
        QTest::newRow("last") << 2 << QStringLiteral("C0@2005-01-31,C1@2005-01-31");
    }
    // Works on version 2 because it has three entries, enough for a first, a middle and a last.
    // The other two versions are part of the expected text, to show that they are left alone.
    void deleteDebug()
    {
        QFETCH(int, index);
        QFETCH(QString, left);
        const auto r = makeRecord();
        buildThreeVersions(*r);
        r->DeleteDebug(2, index);
        QCOMPARE(summary(r->Versions()),
                 QStringLiteral(
                     "1.0.0.0@2005-01-31[A0@2005-01-31] | 2.0.0.0@2005-01-31[B0@2005-01-31,B1@2005-01-31] "
                     "| 3.0.0.0@2005-01-31[%1]")
                     .arg(left));
    }

    // The commands refresh the view themselves after these; each edit says
    // that the record changed (the save waits for that), and only a whole
    // new record is announced as replaced.
    void editsChangeOnlyTheirTarget()
    {
        const auto r = makeRecord();
        buildThreeVersions(*r);
        // The spies are created after the record is built, so the signals of the set-up are not
        // counted.
        QSignalSpy replaced(r.get(), &Record::replaced);
        QSignalSpy changed(r.get(), &Record::changed);
        // Of the five edits below only AddDebug takes today's date, so 2005-03-03 must turn up in
        // one place, the new entry of version 0.
        m_today = QDate(2005, 3, 3);

        r->SetVersionName(1, 7, 8, 9, 10);
        r->SetVersionDate(2, QDate(2004, 12, 24));
        r->SetDebugDate(1, 1, QDate(2004, 1, 2));
        r->SetDebugText(1, 0, QString());
        r->AddDebug(0);

        // Each edit can be found in this text: the new name and the emptied text in version 1, the
        // date of its second entry, the date of version 2, and the added entry at the end of
        // version 0.
        QCOMPARE(summary(r->Versions()),
                 QStringLiteral(
                     "1.0.0.0@2005-01-31[A0@2005-01-31,%1] | 7.8.9.10@2005-01-31[@2005-01-31,B1@2004-01-02] "
                     "| 3.0.0.0@2004-12-24[C0@2005-01-31,C1@2005-01-31,C2@2005-01-31]")
                     .arg(defaultEntry("2005-03-03")));
        QCOMPARE(replaced.count(), 0);
        QCOMPARE(changed.count(), 5);
        // The memo writes its text back when shown: that is no change.
        r->SetDebugText(1, 0, QString());
        QCOMPARE(changed.count(), 5);
        // Three more structural edits, each a change of its own: 5 + 3 = 8. The entry deleted here
        // is the one added above.
        r->DeleteDebug(0, 1);
        r->DeleteVersion(2);
        r->AddVersion(4, 0, 0, 0);
        QCOMPARE(changed.count(), 8);
        // Resetting and loading both swap the whole record, so they raise replaced to 2 and leave
        // changed at 8. Loading a name without a file counts as a success.
        r->ResetRecord();
        QVERIFY(r->LoadRecord(QStringLiteral("Missing")));
        QCOMPARE(changed.count(), 8);
        QCOMPARE(replaced.count(), 2);
    }

    void saveInitialRecordIntoNewFile()
    {
        const auto r = makeRecord();
        QVERIFY(r->SaveRecord());
        const QByteArray expected =
            fixture(QStringLiteral("diary-initial-record"), QStringLiteral("after.ini"));
        // Guards against a fixture that could not be read: its empty bytes would match an equally
        // empty result.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(TestSupport::readFile(pathOf(QStringLiteral("新規アプリケーション"))), expected);
    }

    void saveTwoVersionsIntoNewFile()
    {
        const auto r = makeRecord();
        buildTwoVersions(*r);
        // The name decides the file, so it has to be set before the save; without it the record
        // would go to the file of the initial name.
        r->setAppName(QStringLiteral("Diary"));
        QVERIFY(r->SaveRecord());
        const QByteArray expected =
            fixture(QStringLiteral("diary-two-versions-new-file"), QStringLiteral("after.ini"));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(TestSupport::readFile(pathOf(QStringLiteral("Diary"))), expected);
    }

    void saveOverExistingFile_data()
    {
        QTest::addColumn<QString>("caseName");
        // The lines of the profile functions' result that the record's save
        // also removes: the keys of versions and entries it no longer has.
        QTest::addColumn<QByteArrayList>("removed");
        // The saved record has version 0 with one entry and version 1 with two. Keys that go
        // beyond this must go: name2 and its like, text0-1, and the entries of version 2. The
        // text1-0 and text1-1 keys stay.
        QTest::newRow("larger record with application")
            << QStringLiteral("diary-over-larger-record")
            << QByteArrayList{"name2=",   "date2=",   "count2=",  "text0-1=", "date0-1=", "text2-0=",
                              "date2-0=", "text2-1=", "date2-1=", "text2-2=", "date2-2="};
        QTest::newRow("hand-formatted record")
            << QStringLiteral("diary-save-over-formatted-record") << QByteArrayList{};
    }
    void saveOverExistingFile()
    {
        QFETCH(QString, caseName);
        QFETCH(QByteArrayList, removed);
        const QByteArray before = fixture(caseName, QStringLiteral("before.ini"));
        QByteArray after;
        // Derives the expected bytes by dropping the listed lines from the fixture. The prefixes
        // end in "=", so "name2=" does not hit a key such as name20. Splitting at LF leaves the CR
        // on its line, which keeps the line ends intact.
        for (const QByteArray &line : fixture(caseName, QStringLiteral("after.ini")).split('\n'))
            if (!std::any_of(removed.begin(), removed.end(),
                             [&](const QByteArray &r) { return line.startsWith(r); }))
                after += line + '\n';
        // The loop puts an LF after the last piece too, where the file had none: a file ending in
        // LF splits into a final empty piece. Taking one byte off restores the original end.
        after.chop(1);
        QVERIFY(!before.isEmpty() && !after.isEmpty());
        // The file is there before the record exists, so the save has to merge into a layout it
        // did not create.
        TestSupport::writeFile(pathOf(QStringLiteral("Diary")), before);
        const auto r = makeRecord();
        buildTwoVersions(*r);
        r->setAppName(QStringLiteral("Diary"));

        QVERIFY(r->SaveRecord());
        QCOMPARE(TestSupport::readFile(pathOf(QStringLiteral("Diary"))), after);
        // Saving the same record again changes no byte.
        QVERIFY(r->SaveRecord());
        QCOMPARE(TestSupport::readFile(pathOf(QStringLiteral("Diary"))), after);
    }

    void savingFewerVersionsLeavesNoKeyOfTheDeletedOnes()
    {
        const auto r = makeRecord();
        buildThreeVersions(*r);
        QVERIFY(r->SaveRecord());
        r->DeleteVersion(1);
        QVERIFY(r->SaveRecord());

        const QByteArray bytes = TestSupport::readFile(r->recordPath());
        // The line breaks on both sides pin down the whole line.
        QVERIFY(bytes.contains("\r\ncount=2\r\n"));
        QVERIFY(!bytes.contains("name2="));
        QVERIFY(!bytes.contains("count2="));
        QVERIFY(!bytes.contains("text2-"));
        QVERIFY(!bytes.contains("date2-"));
        QVERIFY(!bytes.contains("count=3"));
        // Leftover keys could also show up as wrong content, so the file is read by a second
        // record and compared with the one in memory.
        const QString saved = summary(r->Versions());
        const auto loaded = makeRecord();
        QVERIFY(loaded->LoadRecord(r->AppName()));
        QCOMPARE(summary(loaded->Versions()), saved);
    }

    // What a deleted version or entry held leaves the file with it; keys of
    // any other form, other sections and the information stay byte for byte.
    void deletedMeansDeleted_data()
    {
        QTest::addColumn<QString>("deleted"); // "v<i>" or "e<i>-<j>"
        QTest::addColumn<QByteArrayList>("gone");
        QTest::addColumn<QByteArrayList>("kept");
        // Near misses of the record's own keys: name02 has a leading zero, text1 lacks the entry
        // number, text-1-0 has an extra hyphen, and name9 stands in a section the record does not
        // own. A looser match would delete lines of the user's.
        const QByteArrayList always{"[application]\r\ncreator=me\r\n",
                                    "[notes]\r\nname9=mine\r\n",
                                    "\r\nfoo=1\r\n",
                                    "\r\nname02=odd\r\n",
                                    "\r\ntext1=odd\r\n",
                                    "\r\ntext-1-0=odd\r\n",
                                    "; a comment\r\n"};
        QTest::newRow("the last entry of a version") << "e0-1" << QByteArrayList{"text0-1=", "date0-1="}
                                                     << always + QByteArrayList{"text0-0=first\r\n"};
        // With entry 0 gone, "second" moves down to text0-0, and the keys of index 1 are the ones
        // left without an entry.
        QTest::newRow("an entry in the middle: the last one's keys go")
            << "e0-0" << QByteArrayList{"text0-1=", "date0-1="}
            << always + QByteArrayList{"text0-0=second\r\n"};
        // TEXT1-1 lies beyond count1=1 and is spelled in upper case. It has to go as well, so keys
        // are matched without regard to case.
        QTest::newRow("the last version")
            << "v1" << QByteArrayList{"name1=", "date1=", "count1=", "text1-0=", "date1-0=", "TEXT1-1="}
            << always;
        QTest::newRow("the first version: the last one's keys go")
            << "v0" << QByteArrayList{"name1=", "date1=", "count1=", "text1-0=", "date1-0=", "TEXT1-1="}
            << always + QByteArrayList{"name0=2.0.0.0\r\n", "text0-0=v2 first\r\n"};
        // No deletion happens in this row. The number in text0-99999999999 does not fit a 32-bit
        // integer, yet the key still has the record's form and must be recognised as one of its
        // own.
        QTest::newRow("keys past the counts from before")
            << "none" << QByteArrayList{"text5-0=", "name7=", "text0-99999999999=", "TEXT1-1="} << always;
    }
    void deletedMeansDeleted()
    {
        QFETCH(QString, deleted);
        QFETCH(QByteArrayList, gone);
        QFETCH(QByteArrayList, kept);
        // The file is deliberately untidy: count1 is 1 although a TEXT1-1 exists, and lines the
        // record does not own are mixed in between its keys.
        QByteArray file = "; a comment\r\n[version]\r\ncount=2\r\nname0=1.0.0.0\r\ndate0=2026/01/01\r\n"
                          "name1=2.0.0.0\r\ndate1=2026/02/01\r\nfoo=1\r\nname02=odd\r\n"
                          "[debug]\r\ncount0=2\r\ncount1=1\r\ntext0-0=first\r\ndate0-0=2026/01/01\r\n"
                          "text0-1=second\r\ndate0-1=2026/01/02\r\ntext1-0=v2 first\r\ndate1-0=2026/02/01\r\n"
                          "TEXT1-1=stale\r\ntext1=odd\r\ntext-1-0=odd\r\n"
                          "[notes]\r\nname9=mine\r\n[application]\r\ncreator=me\r\n";
        // Puts the extra keys where they count as the record's own: the text keys at the end of
        // [debug], just before [notes], and name7 inside [version].
        if (deleted == QLatin1String("none"))
            file.replace("[notes]", "text5-0=x\r\ntext0-99999999999=z\r\n[notes]")
                .replace("name02=odd\r\n", "name02=odd\r\nname7=y\r\n");
        TestSupport::writeFile(pathOf(QStringLiteral("Diary")), file);
        const auto r = makeRecord();
        QVERIFY(r->LoadRecord(QStringLiteral("Diary")));
        // The code is read by position: "v1" is version 1; in "e0-1" the character at 1 is the
        // version and what follows from 3 on is the entry. Version numbers here must therefore
        // have one digit. The "none" row merely changes a date, so the stale keys must go without
        // a deletion.
        if (deleted.startsWith(QLatin1Char('v')))
            r->DeleteVersion(deleted.mid(1).toInt());
        else if (deleted.startsWith(QLatin1Char('e')))
            r->DeleteDebug(deleted.mid(1, 1).toInt(), deleted.mid(3).toInt());
        else
            r->SetDebugDate(0, 0, QDate(2026, 3, 3));
        QVERIFY(r->SaveRecord());

        const QByteArray after = TestSupport::readFile(pathOf(QStringLiteral("Diary")));
        // The LF in front ties the key to the start of a line. Without it a key could be found
        // inside another one or in a value.
        for (const QByteArray &key : gone)
            QVERIFY2(!after.contains("\n" + key), key + " in\n" + after);
        for (const QByteArray &bytes : kept)
            QVERIFY2(after.contains(bytes), bytes + " not in\n" + after);
        // Read back, the record is the one saved.
        const QString saved = summary(r->Versions());
        const auto loaded = makeRecord();
        QVERIFY(loaded->LoadRecord(QStringLiteral("Diary")));
        QCOMPARE(summary(loaded->Versions()), saved);
    }

    // A record file that cannot be read is not written, and the failure
    // says so: never that it cannot be written.
    void aRecordFileThatCannotBeReadIsAReadFailure()
    {
        const auto r = makeRecord();
        r->setAppName(QStringLiteral("Diary"));
        r->SetDebugText(0, 0, QStringLiteral("typed"));
        // A folder with the name of the record file: something is there, but it cannot be read as
        // a file. This works on every platform and needs no permissions.
        QVERIFY(QDir().mkdir(pathOf(QStringLiteral("Diary"))));
        const Result saved = r->SaveRecord();
        QVERIFY(!saved);
        // The kind matters beside the text, since a caller can tell the two failures apart by it.
        QCOMPARE(saved.kind, Result::Kind::cannotRead);
        QCOMPARE(saved.error, QDir::toNativeSeparators(pathOf(QStringLiteral("Diary"))) +
                                  QStringLiteral(" を読み込めません"));
        // The failed save must not have removed what stands in its way.
        QVERIFY(QFileInfo(pathOf(QStringLiteral("Diary"))).isDir());
    }

    void lineBreakMark_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("two lines") << QStringLiteral("a\r\nb") << QByteArray("a%N%b")
                                   << QStringLiteral("a\r\nb");
        QTest::newRow("ends with CR LF")
            << QStringLiteral("a\r\n") << QByteArray("a%N%") << QStringLiteral("a\r\n");
        QTest::newRow("empty lines") << QStringLiteral("\r\n\r\nz") << QByteArray("%N%%N%z")
                                     << QStringLiteral("\r\n\r\nz");
        // The stored form has no escape for the mark, so a typed %N% cannot be told from a line
        // break: x%N%y comes back as two lines.
        QTest::newRow("mark typed by the user")
            << QStringLiteral("x%N%y") << QByteArray("x%N%y") << QStringLiteral("x\r\ny");
        // The mark is matched with its capital N; %n% is ordinary text in both directions.
        QTest::newRow("lower-case mark")
            << QStringLiteral("x%n%y") << QByteArray("x%n%y") << QStringLiteral("x%n%y");
        // A lone LF and a lone CR are stored as the same mark as CR LF, so both come back as CR
        // LF. This is why the rows give the text read back separately.
        QTest::newRow("lone LF") << QStringLiteral("a\nb") << QByteArray("a%N%b") << QStringLiteral("a\r\nb");
        QTest::newRow("lone CR") << QStringLiteral("a\rb") << QByteArray("a%N%b") << QStringLiteral("a\r\nb");
    }
    void lineBreakMark()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, stored);
        QFETCH(QString, readBack);
        const auto r = makeRecord();
        r->SetDebugText(0, 0, text);
        QVERIFY(r->SaveRecord());

        const QByteArray bytes = TestSupport::readFile(r->recordPath());
        // The date key must follow directly after the value. A raw line break in the file would
        // end the value early and push the rest onto a line of its own.
        QVERIFY2(bytes.contains("\r\ntext0-0=" + stored + "\r\ndate0-0="), bytes.constData());
        const auto loaded = makeRecord();
        QVERIFY(loaded->LoadRecord(r->AppName()));
        QCOMPARE(loaded->Versions()[0].Debugs[0].Text, readBack);
    }

    // Values of ini files commonly lose blanks at their ends and a pair of quotes around them. The
    // rows hold texts that such trimming would change, so the save has to protect them and the
    // load has to undo just that.
    void blanksAndQuotesSurvive_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("leading blanks") << QStringLiteral("  lead");
        QTest::newRow("trailing blank") << QStringLiteral("trail ");
        QTest::newRow("tabs at both ends") << QStringLiteral("\tboth\t");
        QTest::newRow("only a blank") << QStringLiteral(" ");
        QTest::newRow("double quotes around") << QStringLiteral("\"quoted\"");
        QTest::newRow("single quotes around") << QStringLiteral("'quoted'");
        // Begins and ends with a quote without being one quoted value. Stripping the outer pair on
        // reading would give a" "b.
        QTest::newRow("quote pair inside") << QStringLiteral("\"a\" \"b\"");
        QTest::newRow("lone quote") << QStringLiteral("\"");
        QTest::newRow("blank line at the end") << QStringLiteral("last \r\n");
        QTest::newRow("empty") << QString();
        // Reads like a section header, a comment and an assignment. It must be taken as plain text
        // after the first "=" of the line.
        QTest::newRow("ini syntax") << QStringLiteral("[debug] ; a=b");
        // U+3000 is white space to Unicode, so a trim that goes by Unicode would remove it.
        QTest::newRow("full-width blanks") << QStringLiteral("\u3000全角\u3000");
    }
    void blanksAndQuotesSurvive()
    {
        QFETCH(QString, text);
        const auto r = makeRecord();
        r->AddDebug(0);
        r->SetDebugText(0, 0, text);
        // A second entry behind the tested one shows whether a badly written value spills over
        // into the keys that follow.
        r->SetDebugText(0, 1, QStringLiteral("next"));
        QVERIFY(r->SaveRecord());

        const auto loaded = makeRecord();
        QVERIFY(loaded->LoadRecord(r->AppName()));
        QCOMPARE(loaded->Versions()[0].Debugs[0].Text, text);
        QCOMPARE(loaded->Versions()[0].Debugs[1].Text, QStringLiteral("next"));
    }

    void saveThenLoadGivesTheSameRecord()
    {
        const auto r = makeRecord();
        buildTwoVersions(*r);
        r->AddVersion(2, 0, 0, 0);
        r->SetVersionDate(2, QDate(2099, 12, 31));
        // Day zero also serves as the fallback for entries without a date; here it is stored as a
        // real date and has to come back the same.
        r->SetDebugDate(2, 0, DateText::dayZero());
        // In CP932 the second byte of both 表 and ソ is 0x5C, the backslash. Code that looks at
        // bytes instead of characters would break these, and the real backslash beside them checks
        // the opposite case.
        r->SetDebugText(2, 0, QStringLiteral("半角ｶﾅ、〜 と 表示\\ソ"));
        r->AddDebug(0);
        // An empty text must come back as an entry with no text, not as an entry that is gone or
        // has the default text.
        r->SetDebugText(0, 1, QString());
        r->setAppName(QStringLiteral("日誌 アプリ"));
        QVERIFY(r->SaveRecord());

        const auto loaded = makeRecord();
        QSignalSpy replaced(loaded.get(), &Record::replaced);
        // Moves the day before loading, so a version date that was not read would appear as
        // 2010-01-01 and fail the comparison.
        m_today = QDate(2010, 1, 1);
        QVERIFY(loaded->LoadRecord(QStringLiteral("日誌 アプリ")));
        // 〜 (U+301C) is stored as the Windows code of ～ (U+FF5E).
        QCOMPARE(summary(loaded->Versions()), summary(r->Versions()).replace(QChar(0x301C), QChar(0xFF5E)));
        QCOMPARE(loaded->AppName(), QStringLiteral("日誌 アプリ"));
        QCOMPARE(replaced.count(), 1);
    }

    // The file holds one date form in every locale, so a record moves
    // between locales with every date; the fixture was written in Japan.
    void recordMovesBetweenLocales_data()
    {
        // The pairs mix locales that put year, month and day in different orders, in which a date
        // written in the writer's own form would be misread or lost.
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("reader");
        QTest::newRow("en_US to ja_JP") << "en_US"
                                        << "ja_JP";
        QTest::newRow("ja_JP to en_US") << "ja_JP"
                                        << "en_US";
        QTest::newRow("de_DE to en_GB") << "de_DE"
                                        << "en_GB";
        QTest::newRow("en_GB to C") << "en_GB"
                                    << "C";
        QTest::newRow("C to de_DE") << "C"
                                    << "de_DE";
    }
    void recordMovesBetweenLocales()
    {
        QFETCH(QString, writer);
        QFETCH(QString, reader);
        // Like makeRecord, but with the locale as the one thing that differs between the records.
        const auto inLocale = [this](const QString &locale) {
            return std::make_unique<Record>(m_dir->path(), DateText(QLocale(locale)),
                                            [this] { return m_today; });
        };
        const QByteArray fixtureBytes =
            fixture(QStringLiteral("diary-two-versions-new-file"), QStringLiteral("after.ini"));
        const auto first = inLocale(writer);
        buildTwoVersions(*first);
        first->setAppName(QStringLiteral("Diary"));
        QVERIFY(first->SaveRecord());
        // Compared with the same fixture for every writer, which proves that the locale leaves no
        // trace in the file.
        QCOMPARE(TestSupport::readFile(pathOf(QStringLiteral("Diary"))), fixtureBytes);
        const QString written = summary(first->Versions());

        m_today = QDate(2030, 6, 1); // a date that was not read would show as this day
        const auto there = inLocale(reader);
        QVERIFY(there->LoadRecord(QStringLiteral("Diary")));
        QCOMPARE(summary(there->Versions()), written);
        // The reader saves without editing, and the bytes must stay the same. A reader that wrote
        // dates in its own form would fail here.
        QVERIFY(there->SaveRecord());
        QCOMPARE(TestSupport::readFile(pathOf(QStringLiteral("Diary"))), fixtureBytes);

        const auto back = inLocale(writer);
        QVERIFY(back->LoadRecord(QStringLiteral("Diary")));
        QCOMPARE(summary(back->Versions()), written);
    }

    // A record file of another program written under this locale's short date.
    void localeShortDatesRead()
    {
        // 12/15/2026 can only be month first. 1/5/2026 could be read either way, and has to follow
        // the locale: 5 January. The counts are left out, which gives one version with one entry.
        writeRecordFile(QStringLiteral("US"), QStringLiteral("[version]\r\nname0=A\r\ndate0=12/15/2026\r\n"
                                                             "[debug]\r\ntext0-0=a\r\ndate0-0=1/5/2026\r\n"));
        Record r(m_dir->path(), DateText(QLocale(QStringLiteral("en_US"))), [this] { return m_today; });
        QVERIFY(r.LoadRecord(QStringLiteral("US")));
        QCOMPARE(summary(r.Versions()), QStringLiteral("A@2026-12-15[a@2026-01-05]"));
        // Saving is enough to bring the dates into the file's own form, with no edit in between:
        // 1/5/2026 becomes 2026/01/05.
        QVERIFY(r.SaveRecord());
        const QByteArray bytes = TestSupport::readFile(pathOf(QStringLiteral("US")));
        QVERIFY2(bytes.contains("date0=2026/12/15\r\n") && bytes.contains("date0-0=2026/01/05\r\n"), bytes);
    }

    void untouchedFreshRecord()
    {
        const auto r = makeRecord();
        // A record is untouched as long as it equals a fresh one and no file exists under its
        // name. The steps below break and restore the first condition, then break the second.
        QVERIFY(r->isUntouchedFresh());
        r->SetDebugText(0, 0, QStringLiteral("x"));
        QVERIFY(!r->isUntouchedFresh());
        r->SetDebugText(0, 0, Record::defaultEntryText());
        QVERIFY(r->isUntouchedFresh()); // equal to what it was again
        r->SetVersionDate(0, QDate(2001, 1, 1));
        QVERIFY(!r->isUntouchedFresh());
        r->ResetRecord();
        QVERIFY(r->isUntouchedFresh());

        // Both calls report success though they write nothing. An untouched record is not worth a
        // file, and leaving the program without typing must not create one.
        QVERIFY(r->SaveAtEnd({m_dir->filePath(QStringLiteral("rescue"))}));
        QVERIFY(r->SaveUnlessUntouched());
        // The listing includes folders, so it would also show a rescue folder that was made for
        // nothing.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

        // A file of the name (the information dialog's) gets the record too.
        writeRecordFile(r->AppName(), QStringLiteral("[application]\r\ncreator=me\r\n"));
        // The record itself has not changed since the check above; the file alone ends the
        // untouched state.
        QVERIFY(!r->isUntouchedFresh());
        // With no rescue folder to fall back on, success means that the record file itself was
        // written.
        QVERIFY(r->SaveAtEnd({}));
        QVERIFY(TestSupport::readFile(r->recordPath()).contains("date0-0=2005/01/31"));

        // A loaded record is written even when nothing changed.
        QVERIFY(r->LoadRecord(r->AppName()));
        // The content read back is still that of a fresh record, but the file exists, so a later
        // save must not be skipped.
        QVERIFY(!r->isUntouchedFresh());
    }

    // The name part of a rescue copy gives way so that the file name fits.
    void rescueCopyOfTheLongestNames_data()
    {
        QTest::addColumn<QString>("name");
        // The longest name checkName accepts: 244 bytes, 4 for ".mod" and 7 for the temporary name
        // make 255.
        QTest::newRow("244 ASCII bytes") << QString(244, QLatin1Char('x'));
        // Katakana take three bytes each in UTF-8: 80 × 3 = 240, and wxyz adds four. Cutting the
        // name by characters instead of bytes would go wrong here.
        QTest::newRow("244 bytes of kana") << QString(80, QChar(0x30A2)) + QStringLiteral("wxyz");
    }
    void rescueCopyOfTheLongestNames()
    {
        QFETCH(QString, name);
        QCOMPARE(name.toUtf8().size(), 244);
        QVERIFY(Record::checkName(name));
        const auto r = makeRecord();
        buildTwoVersions(*r);
        r->setAppName(name);
        // The record file cannot be written: it is read-only.
        TestSupport::writeFile(r->recordPath(), "");
        // The file has to exist already, since it is the file's own permission that must stop the
        // save and send the record to the rescue folder.
        QVERIFY(QFile::setPermissions(r->recordPath(), QFile::ReadOwner));
        const QString rescue = m_dir->filePath(QStringLiteral("rescue"));

        const Result saved = r->SaveAtEnd({rescue});
        // The result is a failure although the copy succeeded: the record did not reach its own
        // file, and the message tells the user where it went instead.
        QVERIFY(!saved);
        const QString &message = saved.error;

        const QStringList copies = QDir(rescue).entryList(QDir::Files);
        QCOMPARE(copies.size(), 1);
        QVERIFY2(message.contains(QStringLiteral("に退避しました")), qPrintable(message));
        // 255 bytes is the usual limit for one file name. The stamp added to a rescue copy would
        // exceed it if the name were not shortened.
        QVERIFY(QFile::encodeName(copies.first()).size() <= 255);
        // The name is shortened at its end, so enough of the beginning remains to recognise the
        // record.
        QVERIFY(copies.first().startsWith(name.left(40)));
        // Shortening affects the file name alone; the content is what a normal save would have
        // written.
        QCOMPARE(TestSupport::readFile(QDir(rescue).filePath(copies.first())),
                 fixture(QStringLiteral("diary-two-versions-new-file"), QStringLiteral("after.ini")));
        // Makes the file writable again so that the temporary folder can be removed on platforms
        // that refuse to delete read-only files.
        QVERIFY(QFile::setPermissions(r->recordPath(), QFile::ReadOwner | QFile::WriteOwner));
    }

    void loadMissingFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain name") << QStringLiteral("Nothing here");
        QTest::newRow("empty name") << QString();
    }
    void loadMissingFile()
    {
        QFETCH(QString, name);
        const auto r = makeRecord();
        buildThreeVersions(*r);
        QSignalSpy replaced(r.get(), &Record::replaced);

        QVERIFY(r->LoadRecord(name));

        QCOMPARE(summary(r->Versions()), QStringLiteral("1.0.0.0@2005-01-31[@%1]").arg(dayZeroIso));
        QCOMPARE(r->AppName(), name);
        QCOMPARE(replaced.count(), 1);
        // Loading must not leave a file behind. The empty name is checked as well; its file would
        // be ".mod".
        QVERIFY(!QFile::exists(pathOf(name)));
    }

    void loadHandWrittenFile_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("expected");
        // What a file yields that says nothing about the record. In the rows below a version
        // without a usable date shows 2005-01-31, the day from init(), and an entry without one
        // shows 1899-12-30.
        const QString oneDefault = QStringLiteral("1.0.0.0@2005-01-31[@1899-12-30]");
        const QString twoNamed = QStringLiteral("A@2005-01-31[@1899-12-30] | B@2005-01-31[@1899-12-30]");
        const QString names = QStringLiteral("name0=A\r\nname1=B\r\n");
        // A missing count means one version. B and its entry are in the file but lie beyond it, so
        // they are not read.
        QTest::newRow("count missing")
            << QStringLiteral("[version]\r\nname0=A\r\ndate0=2005/01/02\r\nname1=B\r\n"
                              "date1=2005/01/03\r\n[debug]\r\ntext0-0=t\r\n"
                              "date0-0=2005/01/04\r\ntext1-0=u\r\n")
            << QStringLiteral("A@2005-01-02[t@2005-01-04]");
        // count0 is given and count1 is not, so version 1 gets a single entry and text1-1 is
        // passed over.
        QTest::newRow("debug count missing")
            << QStringLiteral(
                   "[version]\r\ncount=2\r\nname0=A\r\ndate0=2005/01/02\r\nname1=B\r\ndate1=2005/01/03\r\n"
                   "[debug]\r\ncount0=2\r\ntext0-0=a\r\ndate0-0=2005/01/04\r\ntext0-1=b\r\n"
                   "date0-1=2005/01/05\r\ntext1-0=c\r\ndate1-0=2005/01/06\r\ntext1-1=d\r\n")
            << QStringLiteral("A@2005-01-02[a@2005-01-04,b@2005-01-05] | B@2005-01-03[c@2005-01-06]");
        // Counts that are below one or not plain decimal numbers fall back to one, so B is left
        // out. 99999999999 does not fit a 32-bit integer and is treated as unreadable, while
        // 2147483647 fits and is refused as too large by loadRefusesImplausibleCounts.
        for (const char *count : {"0", "-3", "abc", "2x", "0x2", "2.0", "", "99999999999"})
            QTest::addRow("count '%s'", count)
                << QStringLiteral("[version]\r\ncount=%1\r\n").arg(QLatin1String(count)) + names
                << QStringLiteral("A@2005-01-31[@1899-12-30]");
        // A plus sign, blanks around the number and a leading zero still make a valid count of 2.
        for (const char *count : {"+2", " 2 ", "02"})
            QTest::addRow("count '%s'", count)
                << QStringLiteral("[version]\r\ncount=%1\r\n").arg(QLatin1String(count)) + names << twoNamed;
        for (const char *count : {"0", "-1", "x"})
            QTest::addRow("debug count '%s'", count)
                << QStringLiteral(
                       "[version]\r\ncount=1\r\n[debug]\r\ncount0=%1\r\ntext0-0=a\r\ntext0-1=b\r\n")
                       .arg(QLatin1String(count))
                << QStringLiteral("1.0.0.0@2005-01-31[a@1899-12-30]");
        // The same bad date stands at the version and at the entry, which shows both fallbacks in
        // one row. 2004/02/30 has the right form but no such day exists; 2004-1-31 fails because
        // the hyphen form needs two digits, whereas the slash form accepts 2004/1/31.
        for (const char *date :
             {"31/01/2004", "2004-1-31", "31.01.2004", "Jan 31 2004", "04/01/31", "2004/02/30", "", "\"\""})
            QTest::addRow("date '%s'", date)
                << QStringLiteral("[version]\r\nname0=A\r\ndate0=%1\r\n[debug]\r\n"
                                  "text0-0=a\r\ndate0-0=%1\r\n")
                       .arg(QLatin1String(date))
                << QStringLiteral("A@2005-01-31[a@1899-12-30]");
        for (const char *date : {"2004/1/31", "2004/01/31", "2004-01-31"})
            QTest::addRow("date '%s'", date)
                << QStringLiteral("[version]\r\nname0=A\r\ndate0=%1\r\n[debug]\r\n"
                                  "text0-0=a\r\ndate0-0=%1\r\n")
                       .arg(QLatin1String(date))
                << QStringLiteral("A@2004-01-31[a@2004-01-31]");
        // Section and key names match in any letter case. Entry 0 of version B has no keys at all
        // but is covered by Count1=2, so it appears empty in front of x.
        QTest::newRow("names in other letter case")
            << QStringLiteral("[Version]\r\nCOUNT=2\r\nNAME0=A\r\nDate0=2005/01/02\r\nname1=B\r\n[DEBUG]\r\n"
                              "Count1=2\r\nTEXT1-1=x\r\nDATE1-1=2005/01/09\r\n")
            << QStringLiteral("A@2005-01-02[@1899-12-30] | B@2005-01-31[@1899-12-30,x@2005-01-09]");
        QTest::newRow("keys beyond the counts")
            << QStringLiteral(
                   "[version]\r\ncount=1\r\nname0=A\r\nname1=B\r\n[debug]\r\ncount0=1\r\ncount1=1\r\n"
                   "text0-0=a\r\ntext0-1=b\r\n")
            << QStringLiteral("A@2005-01-31[a@1899-12-30]");
        // The outer quotes are removed and the blanks they enclose are kept. %N% turns into a line
        // break while %n% stays text.
        QTest::newRow("marks and quotes") << QStringLiteral("[debug]\r\ntext0-0=\" a%N%b%n%c \"\r\n")
                                          << QStringLiteral("1.0.0.0@2005-01-31[ a\r\nb%n%c @1899-12-30]");
        // Without quotes the blanks around the key and the value do not belong to either.
        QTest::newRow("blanks around values")
            << QStringLiteral("[version]\r\nname0 =  0.9 \r\ndate0= 2004/12/01\r\n")
            << QStringLiteral("0.9@2004-12-01[@1899-12-30]");
        QTest::newRow("Japanese text") << QStringLiteral("[debug]\r\ntext0-0=表示ソフト\r\n")
                                       << QStringLiteral("1.0.0.0@2005-01-31[表示ソフト@1899-12-30]");
        QTest::newRow("no record sections") << QStringLiteral("[application]\r\ncreator=x\r\n") << oneDefault;
    }
    void loadHandWrittenFile()
    {
        QFETCH(QString, content);
        QFETCH(QString, expected);
        writeRecordFile(QStringLiteral("Hand"), content);
        const auto r = makeRecord();
        QVERIFY(r->LoadRecord(QStringLiteral("Hand")));
        QCOMPARE(summary(r->Versions()), expected);
    }

    void loadTakesTodayAnewForEachVersion()
    {
        int calls = 0;
        // A clock that moves on by one day with each call: 2005-01-01, then 2005-01-02 and so on.
        // Reusing one answer for several versions would show as equal dates.
        Record r(m_dir->path(), DateText(QLocale::c()),
                 [&calls] { return QDate(2005, 1, 1).addDays(calls++); });
        writeRecordFile(QStringLiteral("Undated"),
                        QStringLiteral("[version]\r\ncount=3\r\ndate1=2004/06/01\r\n"));
        // Restarts the clock for the load, so that days used up before it play no part.
        calls = 0;
        QVERIFY(r.LoadRecord(QStringLiteral("Undated")));
        const QList<TVersion> &v = r.Versions();
        QCOMPARE(v.size(), 3);
        QCOMPARE(v[1].Date, QDate(2004, 6, 1));
        QVERIFY(v[0].Date.isValid() && v[2].Date.isValid());
        // Only the order is checked, not the exact days, so the number of times a load asks the
        // clock is left open.
        QVERIFY2(v[0].Date < v[2].Date, "each version without a date asks for today again");
    }

    void loadRefusesImplausibleCounts_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("versions") << QStringLiteral("[version]\r\ncount=10001\r\n")
                                  << QStringLiteral("バージョンの数 10001 が多すぎます");
        // The largest 32-bit integer still parses as a count. It must be refused before anything
        // of that size is allocated.
        QTest::newRow("largest integer") << QStringLiteral("[version]\r\ncount=2147483647\r\n")
                                         << QStringLiteral("バージョンの数 2147483647 が多すぎます");
        // The key counts versions from 0 and the message counts them from 1, so count1 is reported
        // as the second version.
        QTest::newRow("entries of one version")
            << QStringLiteral("[version]\r\ncount=2\r\n[debug]\r\ncount1=10001\r\n")
            << QStringLiteral("2 番目のバージョンのデバッグの数 10001 が多すぎます");
        QString total = QStringLiteral("[version]\r\ncount=21\r\n[debug]\r\n");
        // Every single count is at its own limit of 10000, but 21 × 10000 = 210000 exceeds the
        // 200000 allowed in total. Only the sum can catch this.
        for (int i = 0; i < 21; ++i)
            total += QStringLiteral("count%1=10000\r\n").arg(i);
        QTest::newRow("entries in all")
            << total << QStringLiteral("デバッグの数の合計が多すぎます。上限は 200000 です");
    }
    void loadRefusesImplausibleCounts()
    {
        QFETCH(QString, content);
        QFETCH(QString, reason);
        writeRecordFile(QStringLiteral("Huge"), content);
        const auto r = makeRecord();
        buildThreeVersions(*r);
        r->setAppName(QStringLiteral("Open"));
        // A refused load must leave the open record as it was, so the counts have to be checked
        // before the old content is dropped. The name and the signal are checked for the same
        // reason.
        const QString before = summary(r->Versions());
        QSignalSpy replaced(r.get(), &Record::replaced);

        const Result result = r->LoadRecord(QStringLiteral("Huge"));

        QVERIFY(!result);
        const QString head = QStringLiteral("%1 は正しい記録ファイルではありません。（")
                                 .arg(QDir::toNativeSeparators(pathOf(QStringLiteral("Huge"))));
        QVERIFY2(result.error.startsWith(head), qPrintable(result.error));
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
        QCOMPARE(summary(r->Versions()), before);
        QCOMPARE(r->AppName(), QStringLiteral("Open"));
        QCOMPARE(replaced.count(), 0);
    }

    void loadAcceptsCountsAtTheLimits_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("versions");
        QTest::addColumn<int>("entries");
        // 10000 versions without entry counts get one entry each, hence 10000 entries.
        QTest::newRow("versions") << QStringLiteral("[version]\r\ncount=10000\r\n") << 10000 << 10000;
        QString total = QStringLiteral("[version]\r\ncount=20\r\n[debug]\r\n");
        // 20 × 10000 = 200000, exactly the total allowed. Together with the refusal of 21 such
        // versions this pins down the limit.
        for (int i = 0; i < 20; ++i)
            total += QStringLiteral("count%1=10000\r\n").arg(i);
        QTest::newRow("entries") << total << 20 << 200000;
    }
    void loadAcceptsCountsAtTheLimits()
    {
        QFETCH(QString, content);
        QFETCH(int, versions);
        QFETCH(int, entries);
        writeRecordFile(QStringLiteral("Big"), content);
        const auto r = makeRecord();
        QVERIFY(r->LoadRecord(QStringLiteral("Big")));
        QCOMPARE(r->Versions().size(), versions);
        qsizetype total = 0;
        for (const TVersion &v : r->Versions())
            total += v.Debugs.size();
        QCOMPARE(total, entries);
    }

    void saveRefusesTextCp932CannotHold_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("existing file") << true;
        QTest::newRow("new file") << false;
    }
    void saveRefusesTextCp932CannotHold()
    {
        QFETCH(bool, fileExists);
        const auto r = makeRecord();
        r->setAppName(QStringLiteral("Emoji"));
        // Stays empty in the "new file" row. It then matches what reading the absent file gives,
        // so one comparison serves both rows.
        QByteArray before;
        if (fileExists) {
            r->AddVersion(2, 0, 0, 0);
            QVERIFY(r->SaveRecord());
            before = TestSupport::readFile(r->recordPath());
            QVERIFY(!before.isEmpty());
        }
        // The bad character comes last, after values that would change.
        m_today = QDate(2005, 2, 1);
        r->AddVersion(3, 0, 0, 0);
        // CP932 has no code for this emoji. The whole save must be refused, including the new
        // version and texts before it that could be stored.
        r->SetDebugText(r->Versions().size() - 1, 0, QStringLiteral("ok \U0001F600"));
        const QString memory = summary(r->Versions());

        const Result result = r->SaveRecord();

        QVERIFY(!result);
        QCOMPARE(result.error, cannotWrite(pathOf(QStringLiteral("Emoji"))));
        QCOMPARE(QFile::exists(r->recordPath()), fileExists);
        QCOMPARE(TestSupport::readFile(r->recordPath()), before);
        // A failed save must not alter the record, so that the user can take out the character and
        // try again.
        QCOMPARE(summary(r->Versions()), memory);
    }

    void saveDoesNotReplaceAReadOnlyFile()
    {
        const auto r = makeRecord();
        r->setAppName(QStringLiteral("Locked"));
        QVERIFY(r->SaveRecord());
        const QByteArray before = TestSupport::readFile(r->recordPath());
        // On Unix, replacing a file by renaming another over it needs a writable folder, not a
        // writable file. The refusal therefore has to come from looking at the file itself.
        QVERIFY(
            QFile::setPermissions(r->recordPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        r->SetDebugText(0, 0, QStringLiteral("changed"));

        const Result result = r->SaveRecord();

        QVERIFY(!result);
        QCOMPARE(result.error, cannotWrite(pathOf(QStringLiteral("Locked"))));
        QCOMPARE(TestSupport::readFile(r->recordPath()), before);
    }

    void saveIntoAMissingDirectoryFails()
    {
        const QString gone = m_dir->filePath(QStringLiteral("gone"));
        const auto r = makeRecord(gone);
        const Result result = r->SaveRecord();
        QVERIFY(!result);
        QCOMPARE(result.error, cannotWrite(gone + QStringLiteral("/新規アプリケーション.mod")));
        // Saving does not create the program folder, which would hide a wrong path behind an
        // apparent success.
        QVERIFY(!QFile::exists(gone));
    }

    void namesThatCannotBeARecordFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("problem");
        QTest::newRow("slash") << QStringLiteral("../outside") << QStringLiteral("/ や \\ を使えません");
        QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("/ や \\ を使えません");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("制御文字");
        QTest::newRow("line break") << QStringLiteral("a\r\nb") << QStringLiteral("制御文字");
        // The file name of the record takes four bytes more, and replacing
        // it a temporary name of seven more.
        QTest::newRow("too long") << QString(245, QLatin1Char('x')) << QStringLiteral("長すぎます");
        // 82 kana are far fewer than 244 characters but take 82 × 3 = 246 bytes. The limit counts
        // bytes.
        QTest::newRow("too long in bytes") << QString(82, QChar(0x30A2)) << QStringLiteral("長すぎます");
    }
    void namesThatCannotBeARecordFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, problem);
        // A bad name must be stopped on all three ways in, with the same reason: by checkName
        // itself, by LoadRecord and by SaveRecord.
        const Result named = Record::checkName(name);
        QVERIFY(!named);
        QVERIFY2(named.error.contains(problem), qPrintable(named.error));

        const auto r = makeRecord();
        buildTwoVersions(*r);
        const QString before = summary(r->Versions());
        const Result loaded = r->LoadRecord(name);
        QVERIFY(!loaded);
        QVERIFY(loaded.error.contains(problem));
        QCOMPARE(summary(r->Versions()), before);

        // setAppName accepts the name without complaint, so the save is the last point that can
        // refuse it.
        r->setAppName(name);
        const Result saved = r->SaveRecord();
        QVERIFY(!saved);
        QVERIFY(saved.error.contains(problem));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList());
        // The row "../outside" would land in the parent of the temporary folder, which the listing
        // above does not cover.
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("../outside.mod"))));
    }

    void namesThatAreFine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // The empty name gives a file called just ".mod". Unix hides such files, so the listing in
        // the test asks for hidden ones too.
        QTest::newRow("empty") << QString() << QStringLiteral(".mod");
        // With the suffix, ".." becomes the ordinary file name "...mod" and no longer means the
        // parent folder.
        QTest::newRow("dots") << QStringLiteral("..") << QStringLiteral("...mod");
        QTest::newRow("Japanese with blanks")
            << QStringLiteral("表示 ツール 1.0") << QStringLiteral("表示 ツール 1.0.mod");
        QTest::newRow("longest") << QString(244, QLatin1Char('x'))
                                 << QString(244, QLatin1Char('x')) + QStringLiteral(".mod");
    }
    void namesThatAreFine()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QVERIFY(Record::checkName(name));
        const auto r = makeRecord();
        r->setAppName(name);
        QVERIFY(r->SaveRecord());
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{file});
        QVERIFY(r->LoadRecord(name));
        // Not only written once: replaced again by each later save.
        r->SetDebugText(0, 0, QStringLiteral("again"));
        QVERIFY(r->SaveRecord());
        QVERIFY(TestSupport::readFile(r->recordPath()).contains("text0-0=again"));
    }

    void freshAppName_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("fresh");
        const QString base = Record::initialAppName();
        QTest::newRow("nothing stored") << QStringList() << QStringLiteral("Tool") << base;
        // The name of the open record is taken even though no file shows it yet. Two unsaved
        // records would otherwise end up in one file.
        QTest::newRow("open under the base name, unsaved")
            << QStringList() << base << base + QStringLiteral("2");
        QTest::newRow("base and 2 stored") << QStringList{base, base + QStringLiteral("2")}
                                           << QStringLiteral("Tool") << base + QStringLiteral("3");
        // The lowest free number wins: 3 is in use, 2 is not, so 2 is chosen. The base name itself
        // counts as number one, which is why no name ends in 1.
        QTest::newRow("gap is used") << QStringList{base, base + QStringLiteral("3")}
                                     << QStringLiteral("Tool") << base + QStringLiteral("2");
    }
    void freshAppName()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, open);
        QFETCH(QString, fresh);
        for (const QString &name : existing)
            TestSupport::writeFile(pathOf(name), "[version]\r\ncount=1\r\n");
        const auto r = makeRecord();
        r->setAppName(open);
        QCOMPARE(r->freshAppName(), fresh);
    }

    void rescueCopyHoldsTheWholeRecord()
    {
        const auto r = makeRecord();
        buildTwoVersions(*r);
        r->setAppName(QStringLiteral("Tool"));
        const QString unwritable = m_dir->filePath(QStringLiteral("file-in-the-way"));
        // A plain file where a folder would be needed, so the first rescue place cannot be
        // created. The copy must move on to the next place in the list.
        TestSupport::writeFile(unwritable, "x");
        const QString rescue = m_dir->filePath(QStringLiteral("rescue"));
        const ResultOf<QString> rescued = r->SaveRescueCopy({unwritable + QStringLiteral("/sub"), rescue});
        QVERIFY(rescued);
        const QString &where = rescued.value;
        QVERIFY2(where.startsWith(rescue + QLatin1Char('/')), qPrintable(where));
        QVERIFY(where.endsWith(QStringLiteral(".mod")));
        // A rescue copy holds the same bytes as a normal save, so it can be opened as a record.
        QCOMPARE(TestSupport::readFile(where),
                 fixture(QStringLiteral("diary-two-versions-new-file"), QStringLiteral("after.ini")));

        // A second rescue never merges into the first.
        const ResultOf<QString> second = r->SaveRescueCopy({rescue});
        QVERIFY(second);
        // Both copies may be made within the same second, so the time stamp alone is not enough to
        // keep their names apart.
        QVERIFY(second.value != where);
        QCOMPARE(QDir(rescue).entryList(QDir::Files).size(), 2);
    }

    // ---- a record file changed elsewhere since this record last read or
    // wrote it: what it holds is kept beside it before a write goes over it.

    void changeMadeElsewhereIsKeptBeside_data()
    {
        QTest::addColumn<QString>("known");     // how the record came to know the file
        QTest::addColumn<QString>("elsewhere"); // what another program did to it
        QTest::addColumn<QString>("write");     // what this record writes then
        QTest::addColumn<bool>("kept");
        QTest::newRow("saved, then edited") << "save"
                                            << "edit"
                                            << "record" << true;
        // The file length does not give this change away; the content has to be compared.
        QTest::newRow("saved, then edited to the same size") << "save"
                                                             << "same size"
                                                             << "record" << true;
        QTest::newRow("loaded, then edited") << "load"
                                             << "edit"
                                             << "record" << true;
        // The record has neither read nor written this file, so whatever it finds there belongs to
        // someone else.
        QTest::newRow("fresh, then made elsewhere") << "fresh"
                                                    << "edit"
                                                    << "record" << true;
        QTest::newRow("saved, then edited, information written") << "save"
                                                                 << "edit"
                                                                 << "information" << true;
        // Writing a file anew gives it a new time but no new content. Going by the time would
        // leave a pointless copy after each such write.
        QTest::newRow("saved, then the same bytes written again") << "save"
                                                                  << "same bytes"
                                                                  << "record" << false;
        // A deleted file, like an emptied one, holds nothing that a copy could keep.
        QTest::newRow("saved, then deleted") << "save"
                                             << "delete"
                                             << "record" << false;
        QTest::newRow("saved, then emptied") << "save"
                                             << "empty"
                                             << "record" << false;
        // The information dialog writes the file through the record: its own
        // write is no change made elsewhere.
        QTest::newRow("saved, information written") << "save"
                                                    << "information"
                                                    << "record" << false;
    }
    // Runs in four steps: the record comes to know the file, the file is changed elsewhere, the
    // record or the information is written, and the folder and signal are checked. A final save
    // checks that the same change is not kept twice.
    void changeMadeElsewhereIsKeptBeside()
    {
        QFETCH(QString, known);
        QFETCH(QString, elsewhere);
        QFETCH(QString, write);
        QFETCH(bool, kept);
        const QString name = QStringLiteral("Tool");
        const QString path = pathOf(name);
        const auto r = makeRecord();
        r->setAppName(name);
        if (known == QLatin1String("load")) {
            writeRecordFile(name, QStringLiteral("[debug]\r\ntext0-0=mine before\r\n"));
            QVERIFY(r->LoadRecord(name));
        } else if (known == QLatin1String("save")) {
            r->SetDebugText(0, 0, QStringLiteral("mine before"));
            QVERIFY(r->SaveRecord());
        } else {
            r->ResetRecord();
        }
        // Writes through the record as the information dialog does, changing the application
        // section alone. The callback's Result decides whether the change counts as made.
        const auto writeInformation = [&](const QString &creator) {
            return r->changeRecordFile([&](ProfileFile &file) {
                return file.setText(QStringLiteral("application"), QStringLiteral("creator"), creator)
                           ? Result::success()
                           : Result::failure(ProfileFile::cannotWrite(file.path()));
            });
        };
        QByteArray other = TestSupport::readFile(path);
        // The "same bytes" row matches none of these branches, so the bytes just read are written
        // back unchanged.
        if (elsewhere == QLatin1String("edit"))
            other = "[version]\r\ncount=1\r\nname0=9.9.9.9\r\n[debug]\r\ntext0-0=typed in an editor\r\n";
        else if (elsewhere == QLatin1String("same size"))
            other.replace("mine before", "MINE BEFORE");
        else if (elsewhere == QLatin1String("empty"))
            other.clear();
        if (elsewhere == QLatin1String("information"))
            QVERIFY(writeInformation(QStringLiteral("me")));
        else if (elsewhere == QLatin1String("delete"))
            QVERIFY(QFile::remove(path));
        else
            TestSupport::writeFile(path, other);
        // Created after the set-up, so it counts only what the write below reports.
        QSignalSpy keptSpy(r.get(), &Record::keptOtherVersion);
        r->SetDebugText(0, 0, QStringLiteral("mine"));

        QVERIFY(write == QLatin1String("record") ? r->SaveRecord() : writeInformation(QStringLiteral("you")));

        // The pattern requires a bracketed part after the name, so Tool.mod itself is not in the
        // list.
        const QStringList copies =
            QDir(m_dir->path()).entryList({name + QStringLiteral(" (*).mod")}, QDir::Files);
        QCOMPARE(copies.size(), kept ? 1 : 0);
        QCOMPARE(keptSpy.count(), kept ? 1 : 0);
        if (kept) {
            QVERIFY2(QRegularExpression(QStringLiteral("^Tool \\(\\d{8}-\\d{6}\\)\\.mod$"))
                         .match(copies.first())
                         .hasMatch(),
                     qPrintable(copies.first()));
            // The copy must be the other program's file byte for byte, with nothing merged in from
            // this record.
            QCOMPARE(TestSupport::readFile(m_dir->filePath(copies.first())), other);
            // The signal carries the record's path first and the copy's path second, both in the
            // platform's own form.
            QCOMPARE(keptSpy.first().at(0).toString(), QDir::toNativeSeparators(path));
            QCOMPARE(keptSpy.first().at(1).toString(),
                     QDir::toNativeSeparators(m_dir->filePath(copies.first())));
        }
        const QByteArray after = TestSupport::readFile(path);
        QVERIFY2(after.contains(write == QLatin1String("record") ? "text0-0=mine\r\n" : "creator=you\r\n"),
                 after);

        // Said once: the next save finds the file as this record left it.
        r->SetDebugText(0, 0, QStringLiteral("mine again"));
        QVERIFY(r->SaveRecord());
        QCOMPARE(QDir(m_dir->path()).entryList({name + QStringLiteral(" (*).mod")}, QDir::Files), copies);
        QCOMPARE(keptSpy.count(), kept ? 1 : 0);
    }

    // A change elsewhere that keeps the size, in a record of hundreds of
    // kilobytes, far from its start: still found, and kept beside.
    void aSameSizeChangeDeepInALargeRecordIsFound_data()
    {
        QTest::addColumn<double>("where"); // of the file's length
        QTest::newRow("near the start") << 0.01;
        QTest::newRow("in the middle") << 0.5;
        QTest::newRow("near the end") << 0.99;
    }
    void aSameSizeChangeDeepInALargeRecordIsFound()
    {
        QFETCH(double, where);
        const QString name = QStringLiteral("Tool");
        const auto r = makeRecord();
        r->setAppName(name);
        // Builds 200 versions with 1000 characters each, so the texts alone come to 200000 bytes.
        // That rules out a check that looks at the beginning of the file only.
        for (int i = 1; i < 200; ++i)
            r->AddVersion(1, 0, i, 0);
        for (int i = 0; i < 200; ++i)
            r->SetDebugText(i, 0, QString(1000, QLatin1Char('a')));
        QVERIFY(r->SaveRecord());
        QByteArray bytes = TestSupport::readFile(r->recordPath());
        QVERIFY(bytes.size() > 200000);
        // The 'a' nearest the spot becomes a 'b': the same size, other bytes.
        const qsizetype at = bytes.indexOf('a', qsizetype(bytes.size() * where) - 1000);
        // The search starts 1000 bytes before the chosen spot. With more than 200000 bytes even
        // the 1% spot lies beyond 2000, so the start never turns negative, which indexOf would
        // count from the end of the file.
        QVERIFY(at >= 0);
        bytes[at] = 'b';
        TestSupport::writeFile(r->recordPath(), bytes);
        QSignalSpy keptSpy(r.get(), &Record::keptOtherVersion);

        r->SetDebugText(0, 0, QStringLiteral("mine"));
        QVERIFY(r->SaveRecord());

        QCOMPARE(keptSpy.count(), 1);
        const QStringList copies =
            QDir(m_dir->path()).entryList({name + QStringLiteral(" (*).mod")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        // Equal to the changed bytes in full, so the copy is complete and has the altered
        // character in it.
        QCOMPARE(TestSupport::readFile(m_dir->filePath(copies.first())), bytes);
    }

    // A snapshot written after a later save or snapshot writes nothing: the
    // newest state stays in the file, whatever order the writes come in.
    void anOlderSnapshotNeverLandsAfterANewerSave_data()
    {
        QTest::addColumn<QString>("newer");
        QTest::newRow("a save") << "save";
        QTest::newRow("a later snapshot") << "snapshot";
        QTest::newRow("a save of the information") << "information";
    }
    void anOlderSnapshotNeverLandsAfterANewerSave()
    {
        QFETCH(QString, newer);
        const auto r = makeRecord();
        r->setAppName(QStringLiteral("Tool"));
        r->SetDebugText(0, 0, QStringLiteral("older"));
        // Taken first and written last. The test checks that the order in which the states were
        // taken counts, not the order in which they are written.
        const Record::Snapshot older = r->snapshot();
        r->SetDebugText(0, 0, QStringLiteral("newer"));
        if (newer == QLatin1String("save")) {
            QVERIFY(r->SaveRecord());
        } else if (newer == QLatin1String("snapshot")) {
            // saveSnapshot gives an empty optional when it leaves the file alone because something
            // newer is in it; otherwise the optional holds the result of the write. Hence the two
            // checks, for a value and for success.
            const std::optional<Result> saved = r->saveSnapshot(r->snapshot());
            QVERIFY(saved && *saved);
        } else {
            // Writes the information only: the older snapshot still has to land.
            QVERIFY(r->changeRecordFile([](ProfileFile &file) {
                return file.setText(QStringLiteral("application"), QStringLiteral("creator"),
                                    QStringLiteral("me"))
                           ? Result::success()
                           : Result::failure(QStringLiteral("cannot"));
            }));
        }

        const std::optional<Result> late = r->saveSnapshot(older);

        const QByteArray after = TestSupport::readFile(pathOf(QStringLiteral("Tool")));
        if (newer == QLatin1String("information")) {
            // The information write did not store the record's versions, so the older snapshot is
            // still the newest state of those. It has to land, and must keep the creator line that
            // was written in between.
            QVERIFY(late && *late);
            QVERIFY2(after.contains("text0-0=older\r\n") && after.contains("creator=me\r\n"), after);
        } else {
            // No value means that the snapshot was skipped, which is not a failure.
            QVERIFY(!late);
            QVERIFY2(after.contains("text0-0=newer\r\n"), after);
        }
    }

    // A snapshot holds the record as it was taken, written on another thread
    // while the record changes on: none of the later changes is in the file,
    // and the record keeps every one of them.
    void aSnapshotWrittenOnAnotherThreadHoldsTheRecordAsTaken()
    {
        const auto r = makeRecord();
        r->setAppName(QStringLiteral("Tool"));
        for (int i = 1; i < 100; ++i)
            r->AddVersion(1, 0, i, 0);
        for (int i = 0; i < 100; ++i)
            r->SetDebugText(i, 0, QStringLiteral("taken %1 ").arg(i).repeated(200));
        // A copy for comparison, taken at the same moment as the snapshot. The record itself will
        // have changed by the time the file is read back.
        const QList<TVersion> taken = r->Versions();
        const Record::Snapshot snapshot = r->snapshot();
        // Set by the writer thread and read here only after join(), so it needs no lock.
        std::optional<Result> saved;
        std::thread writer([&] { saved = r->saveSnapshot(snapshot); });
        // Edits the record while the thread is writing. The long texts and the 20 rounds make it
        // likely that both overlap. The first five characters are "taken" at the start and read
        // "later" afterwards.
        for (int round = 0; round < 20; ++round)
            for (int i = 0; i < 100; ++i)
                r->ReplaceInDebugText(i, 0, 0, 5, QStringLiteral("later"));
        r->AddVersion(9, 9, 9, 9);
        // Must come before the checks: until then the file may be incomplete, and a std::thread
        // that is still joinable when destroyed ends the program.
        writer.join();

        QVERIFY(saved && *saved);
        const auto reread = makeRecord();
        QVERIFY(reread->LoadRecord(QStringLiteral("Tool")));
        QCOMPARE(reread->Versions(), taken);
        // The initial version, 99 added before the snapshot and one during the write make 101. The
        // file has the first 100.
        QCOMPARE(r->Versions().size(), 101);
        QVERIFY(r->Versions().at(99).Debugs.at(0).Text.startsWith(QStringLiteral("later")));
    }

    // The digest of a file written block by block is that of its bytes read
    // whole, however the blocks are cut: the same bytes are no change, one
    // byte other is one.
    void aDigestTakenInPiecesIsThatOfTheWhole_data()
    {
        QTest::addColumn<int>("piece");
        // Cuts the data into single bytes, round pieces, pieces just below, at and above 65536,
        // and one piece of the full 300000 bytes.
        for (int piece : {1, 1000, 65535, 65536, 65537, 300000})
            QTest::newRow(qPrintable(QString::number(piece))) << piece;
    }
    void aDigestTakenInPiecesIsThatOfTheWhole()
    {
        QFETCH(int, piece);
        QByteArray bytes(300000, Qt::Uninitialized);
        // The pattern repeats every 251 bytes, and 251 is prime, so it does not line up with the
        // piece sizes. A piece that was skipped or taken twice changes what the digest sees.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 % 251);
        KnownFile::Digest digest;
        // The last piece may be shorter: with 65536 the fifth has 300000 − 262144 = 37856 bytes.
        // Without std::min, sliced() would run past the end.
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            digest.add(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(piece, bytes.size() - at)));
        const QString path = pathOf(QStringLiteral("Tool"));
        // No file is created at this path. changedElsewhere is given the bytes to judge, so an
        // empty FileIdentity will do.
        const KnownFile known(path, digest, FileIdentity());

        QVERIFY(!known.changedElsewhere(path, bytes));
        QByteArray other = bytes;
        // Flips one bit and keeps the size. The position is the first byte after the first cut,
        // for example 65536; for the piece of 300000 the remainder is 0 and the first byte is hit.
        other[qsizetype(piece) % other.size()] ^= 1;
        QVERIFY(known.changedElsewhere(path, other));
    }

    // A record converted to UTF-8 elsewhere opens with its text, and its
    // next save is CP932 through and through, its application part too.
    void aRecordConvertedToUtf8IsWrittenBackInCp932()
    {
        const QString text = QStringLiteral("[version]\r\ncount=1\r\nname0=1.0.0.0\r\ndate0=2026/12/15\r\n"
                                            "[debug]\r\ncount0=1\r\ntext0-0=起動時に落ちる\r\n"
                                            "date0-0=2026/12/15\r\n[application]\r\ncreator=山田です\r\n");
        // Written directly, since writeRecordFile would encode the text in CP932.
        TestSupport::writeFile(pathOf(QStringLiteral("Tool")), text.toUtf8());
        const auto r = makeRecord();
        QVERIFY(r->LoadRecord(QStringLiteral("Tool")));
        QCOMPARE(r->Versions().first().Debugs.first().Text, QStringLiteral("起動時に落ちる"));
        r->SetDebugText(0, 0, QStringLiteral("起動時に落ちない"));
        QVERIFY(r->SaveRecord());
        // The only difference from the old text is the edited entry. The creator line is not part
        // of the record's versions, so it shows that the rest of the file is converted too and not
        // copied over as UTF-8.
        QString expected = text;
        expected.replace(QStringLiteral("落ちる"), QStringLiteral("落ちない"));
        QCOMPARE(TestSupport::readFile(pathOf(QStringLiteral("Tool"))), Cp932::encode(expected));
        // No copy is left beside the file: the record has read it in this form, so the conversion
        // is not a change it does not know about.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("Tool.mod")});
    }

    // Nothing is written over a change elsewhere when the save has nothing
    // to change: the other version stays as it is, with no copy.
    void changeElsewhereTheSaveLeavesAloneGetsNoCopy()
    {
        const auto r = makeRecord();
        r->setAppName(QStringLiteral("Tool"));
        QVERIFY(r->SaveRecord());
        // Adds a section that saving the record does not touch. The record's own keys already have
        // the values the save would write.
        const QByteArray other = TestSupport::readFile(r->recordPath()) + "[application]\r\ncreator=else\r\n";
        TestSupport::writeFile(r->recordPath(), other);
        QSignalSpy keptSpy(r.get(), &Record::keptOtherVersion);

        QVERIFY(r->SaveRecord());

        QCOMPARE(TestSupport::readFile(r->recordPath()), other);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("Tool.mod")});
        QCOMPARE(keptSpy.count(), 0);
    }

    // A copy's name fits the file system however long the record's is, and
    // the chooser can open it again.
    void copyOfAChangedFileFitsAndOpens_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("244 ASCII bytes") << QString(244, QLatin1Char('x'));
        QTest::newRow("244 bytes of kana") << QString(80, QChar(0x30A2)) + QStringLiteral("wxyz");
    }
    void copyOfAChangedFileFitsAndOpens()
    {
        QFETCH(QString, name);
        QVERIFY(Record::checkName(name));
        const auto r = makeRecord();
        r->setAppName(name);
        QVERIFY(r->SaveRecord());
        // The record knows the file from its own save, so this replacement counts as a change made
        // elsewhere and the next save must keep it beside.
        writeRecordFile(name, QStringLiteral("[debug]\r\ntext0-0=other\r\n"));
        r->SetDebugText(0, 0, QStringLiteral("mine"));

        const Result saved = r->SaveRecord();
        QVERIFY2(saved, qPrintable(saved.error));

        // The record's own name has no bracketed part, so the pattern finds copies only. The start
        // is left open because the copy's name may be shortened.
        const QStringList copies = QDir(m_dir->path()).entryList({QStringLiteral("* (*).mod")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        const QString copy = copies.first();
        // The stamp in brackets makes the copy's name longer than the record's, which is at the
        // limit already. The name part has to give way, at its end.
        QVERIFY(QFile::encodeName(copy).size() <= 255);
        QVERIFY(copy.startsWith(name.left(40)));
        // Opened from the chooser, the copy is a record like any other.
        const QString copyName = copy.chopped(4);
        // Without the four characters of ".mod" this is the name the chooser would pass on. It
        // must leave room for the suffix and the temporary name again, so fitting into 255 bytes
        // as a file is not enough.
        QVERIFY(Record::checkName(copyName));
        QVERIFY(r->LoadRecord(copyName));
        // The copy holds the other program's text. The record's own "mine" went into the original
        // file.
        QCOMPARE(r->Versions().at(0).Debugs.at(0).Text, QStringLiteral("other"));
        r->SetDebugText(0, 0, QStringLiteral("edited copy"));
        QVERIFY(r->SaveRecord());
    }

    // Copies made in the same second get a counter; no file is overwritten.
    void copyOfAChangedFileNeverGoesOverAnother()
    {
        const auto r = makeRecord();
        r->setAppName(QStringLiteral("Tool"));
        QVERIFY(r->SaveRecord());
        // Copies of this second and of the next two are there already.
        const QDateTime now = QDateTime::currentDateTime();
        QStringList taken;
        // Three stamps are occupied because the save may happen a little after the time was read.
        // It then still meets a taken name unless more than two seconds have passed.
        for (int s = 0; s < 3; ++s) {
            taken << QStringLiteral("Tool (%1).mod")
                         .arg(now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss")));
            TestSupport::writeFile(m_dir->filePath(taken.last()), "taken");
        }
        writeRecordFile(QStringLiteral("Tool"), QStringLiteral("[debug]\r\ntext0-0=other\r\n"));
        r->SetDebugText(0, 0, QStringLiteral("mine"));

        QVERIFY(r->SaveRecord());

        QStringList copies = QDir(m_dir->path()).entryList({QStringLiteral("Tool (*).mod")}, QDir::Files);
        // Takes out the files put there in advance and checks that they were not written over.
        // What remains in the list must be the new copy.
        for (const QString &t : taken) {
            QVERIFY(copies.removeOne(t));
            QCOMPARE(TestSupport::readFile(m_dir->filePath(t)), QByteArray("taken"));
        }
        QCOMPARE(copies.size(), 1);
        // The first name without a counter is taken, so the counter starts at 2 and stands inside
        // the bracket, after the time.
        QVERIFY2(copies.first().endsWith(QStringLiteral("-2).mod")), qPrintable(copies.first()));
        QVERIFY(TestSupport::readFile(m_dir->filePath(copies.first())).contains("text0-0=other"));
    }

    // When the other version cannot be kept (the folder takes no new file),
    // nothing goes over it: the save fails and says why.
    void changeElsewhereThatCannotBeKeptStopsTheSave()
    {
        const auto r = makeRecord();
        r->setAppName(QStringLiteral("Tool"));
        QVERIFY(r->SaveRecord());
        const QByteArray other = "[debug]\r\ntext0-0=other\r\n";
        TestSupport::writeFile(r->recordPath(), other);
        r->SetDebugText(0, 0, QStringLiteral("mine"));
        // Where a folder cannot be locked there is nothing to test. It is unlocked before skipping
        // all the same, so that the temporary folder can be deleted.
        if (!TestSupport::lockFolder(m_dir->path())) {
            TestSupport::unlockFolder(m_dir->path());
            QSKIP("no way to make a folder refuse new files here");
        }
        const Result result = r->SaveRecord();
        // The state is gathered while the folder is locked and checked after it is unlocked. A
        // failing QVERIFY returns at once and would otherwise leave a locked folder behind.
        const QByteArray after = TestSupport::readFile(r->recordPath());
        const QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
        TestSupport::unlockFolder(m_dir->path());

        QVERIFY(!result);
        QVERIFY2(result.error.startsWith(QDir::toNativeSeparators(r->recordPath()) +
                                         QStringLiteral(" はこのプログラムの外で変更されています。")),
                 qPrintable(result.error));
        // The message has two parts: it begins with the file that was changed and ends by saying
        // that nothing was saved.
        QVERIFY(result.error.endsWith(QStringLiteral("保存しませんでした。")));
        QCOMPARE(after, other);
        // The failed attempt leaves no half-made copy and no temporary file.
        QCOMPARE(files, QStringList{QStringLiteral("Tool.mod")});

        // Once the folder takes it, the other version is kept and the record written.
        QVERIFY(r->SaveRecord());
        const QStringList copies =
            QDir(m_dir->path()).entryList({QStringLiteral("Tool (*).mod")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        // The failed save must not have marked the other version as known; if it had, this save
        // would go over it without a copy.
        QCOMPARE(TestSupport::readFile(m_dir->filePath(copies.first())), other);
        QVERIFY(TestSupport::readFile(r->recordPath()).contains("text0-0=mine"));
    }

    // Asked before a rename changes anything: whether the record could be
    // saved under a name.
    void canSaveAs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("there"); // what is at the name's file
        QTest::addColumn<bool>("ok");
        QTest::newRow("no file") << QStringLiteral("New") << "nothing" << true;
        QTest::newRow("a writable file") << QStringLiteral("New") << "file" << true;
        QTest::newRow("a read-only file") << QStringLiteral("New") << "read-only file" << false;
        QTest::newRow("a folder") << QStringLiteral("New") << "folder" << false;
        // A name with a slash is refused before its path is looked at, so the error is that of
        // checkName and not the one for a failed write.
        QTest::newRow("no file name") << QStringLiteral("a/b") << "nothing" << false;
    }
    void canSaveAs()
    {
        QFETCH(QString, name);
        QFETCH(QString, there);
        QFETCH(bool, ok);
        const auto r = makeRecord();
        const QString path = pathOf(name);
        if (there == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (there != QLatin1String("nothing"))
            TestSupport::writeFile(path, "[debug]\r\ntext0-0=theirs\r\n");
        // The permissions are set after the content is written, as the test could not fill the
        // file otherwise.
        if (there == QLatin1String("read-only file"))
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));

        const Result result = r->canSaveAs(name);

        QCOMPARE(result.ok, ok);
        if (name.contains(QLatin1Char('/')))
            QCOMPARE(result.error, Record::checkName(name).error);
        else if (!ok)
            QCOMPARE(result.error, cannotWrite(path));
        // The check itself writes nothing.
        if (there != QLatin1String("folder"))
            QCOMPARE(QFile::exists(path), there != QLatin1String("nothing"));
        // What it foretells, the save does.
        r->setAppName(name);
        // The question and the save must agree. A rename relies on the answer, and would otherwise
        // change the name and then fail to store the record.
        QCOMPARE(r->SaveRecord().ok, ok);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include has to
// follow because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecord)
#include "tst_record.moc"
