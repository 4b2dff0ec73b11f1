/*
 * Checks the CP932 conversion, date texts, line break marks, profile documents, file writes and
 * file identity against fixed bytes and texts. Qt Test calls the private slots one by one, and a
 * slot ending in _data supplies the rows that the slot of the same name fetches by column name.
 * File tests work on real files in a temporary folder of their own, while the copies kept by
 * writes in place go to one state folder shared by the whole run. Tests that lock a folder or
 * change a file's attributes gather their results first or hold a guard, because a failing check
 * returns from the slot at once.
 */
#include "AtomicFile.h"
#include "Cp932.h"
#include "DateText.h"
#include "FileIdentity.h"
#include "LineBreakMark.h"
#include "LineBreaks.h"
#include "ProfileFile.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A write with a text for each failure, told apart by what it returns:
// "written", "cannot create" or "write failed".
QString written(const QString &path, const QByteArray &data)
{
    // The two texts go in together, the first for a target that cannot be opened or replaced at
    // all, the second for a write that began and failed, so callers can compare the outcome as one
    // string.
    const Result result =
        AtomicFile::write(path, data, {QStringLiteral("cannot create"), QStringLiteral("write failed")});
    return result ? QStringLiteral("written") : result.error;
}

// A document read from a file of bytes in dir.
ProfileFile loaded(const QTemporaryDir &dir, const QByteArray &bytes)
{
    // The name is fixed, so a second call with the same folder would overwrite the first
    // document's file.
    const QString path = dir.filePath(QStringLiteral("f.ini"));
    TestSupport::writeFile(path, bytes);
    ProfileFile file(path);
    // QVERIFY contains a plain return and so cannot be used in a function that returns a value;
    // qFatal ends the whole run instead.
    if (!file.load())
        qFatal("the test file could not be read");
    // The document is returned by value and still carries its path in dir, so a caller that wants
    // to save it must keep the folder alive.
    return file;
}

using TestSupport::lockFolder;
using TestSupport::unlockFolder;
using TestSupport::withFullDisk;

} // namespace

// The slots of the platform tests. Qt Test finds them through the meta-object, so a new test has
// to stand under private Q_SLOTS, and its rows in a slot with the same name plus _data. A row's
// columns must be fetched with the type and name they were added with.
class TestPlatform : public QObject
{
    Q_OBJECT

    // The state folder where writes in place keep their old bytes.
    QTemporaryDir m_state;

private Q_SLOTS:
    // Qt Test runs this once before the other slots, so the state folder is in place before the
    // first write.
    void initTestCase()
    {
        QVERIFY(m_state.isValid());
        // Without this the kept copies would go to the state folder of whoever runs the tests. The
        // variable is also inherited by the forked writer further down, so parent and child look
        // in the same place.
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    }

    // Rows of characters where several texts share one code, or one character has several codes,
    // and the encoder must pick a fixed one.
    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("a=b;[c]") << QByteArray("a=b;[c]");
        // 表 is 95 5C, whose second byte is the backslash, and the half-width ｱ is the single byte
        // B1, so one row covers both widths.
        QTest::newRow("kana and kanji") << QStringLiteral("表示ｱ") << QByteArray("\x95\x5C\x8E\xA6\xB1");
        // U+301C and U+FF5E both become 81 60. Decoding gives back only U+FF5E, so a typed wave
        // dash does not survive a round trip as the same character.
        QTest::newRow("wave dash typed here") << QStringLiteral("\u301C") << QByteArray("\x81\x60");
        QTest::newRow("full-width tilde") << QStringLiteral("\uFF5E") << QByteArray("\x81\x60");
        QTest::newRow("minus sign") << QStringLiteral("\u2212") << QByteArray("\x81\x7C");
        QTest::newRow("double vertical line") << QStringLiteral("\u2016") << QByteArray("\x81\x61");
        // The yen sign shares the byte 5C with the backslash, so after encoding the two can no
        // longer be told apart.
        QTest::newRow("yen sign") << QStringLiteral("\u00A5") << QByteArray("\x5C");
        // This kanji has two codes, ED 40 and FA 5C. The encoder must choose FA 5C, the same one
        // that canonical turns the other into.
        QTest::newRow("NEC duplicate") << QStringLiteral("\u7E8A") << QByteArray("\xFA\x5C");
        QTest::newRow("control codes unchanged")
            << QStringLiteral("\x1A\x1C\x7F") << QByteArray("\x1A\x1C\x7F");
    }
    // Encodes the row's text and requires canEncode to give the same verdict as the conversion
    // itself.
    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // Starts as false, so the check below passes only if encode really sets it.
        bool ok = false;
        QCOMPARE(Cp932::encode(text, &ok), bytes);
        QVERIFY(ok);
        QVERIFY(Cp932::canEncode(text));
    }

    // Rows of texts with at least one character outside CP932, and the characters that must be
    // reported.
    void encodeRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refused");
        // The emoji stands twice in the text but once in the answer, so repeated characters are
        // reported once. In a QString it is a surrogate pair, which must be kept together as one
        // character.
        QTest::newRow("emoji") << QStringLiteral("ok \U0001F600 ok \U0001F600")
                               << QStringLiteral("\U0001F600");
        QTest::newRow("Latin-1 letter") << QStringLiteral("caf\u00E9") << QStringLiteral("\u00E9");
        // Different refused characters are listed in the order they appear, without the encodable
        // ones between them.
        QTest::newRow("soft hyphen and hangul")
            << QStringLiteral("a\u00ADb\uD55C") << QStringLiteral("\u00AD\uD55C");
    }
    // One bad character refuses the whole text: encode, canEncode and unencodable must agree on
    // it.
    void encodeRefuses()
    {
        QFETCH(QString, text);
        QFETCH(QString, refused);
        // Starts as true, the opposite of the success test, so an encode that left the flag alone
        // would be caught.
        bool ok = true;
        // No partial result: even the leading "ok " of the emoji row, which could be encoded, is
        // not returned.
        QCOMPARE(Cp932::encode(text, &ok), QByteArray());
        QVERIFY(!ok);
        QVERIFY(!Cp932::canEncode(text));
        QCOMPARE(Cp932::unencodable(text), refused);
    }

    // Rows for whole pairs, single bytes that stand for no character, and lead bytes whose second
    // byte is wrong or absent. Decoding has no failure result; bad bytes become ・.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The byte 5C after 95 belongs to 表 and must not be read as a backslash of its own.
        QTest::newRow("trail byte 5C") << QByteArray("\x95\x5C\x8E\xA6") << QStringLiteral("表示");
        QTest::newRow("wave dash") << QByteArray("\x81\x60") << QStringLiteral("\uFF5E");
        // The user-defined range maps into Unicode's private use area, beginning with F0 40 as
        // U+E000.
        QTest::newRow("user-defined") << QByteArray("\xF0\x40") << QStringLiteral("\uE000");
        // Each of the five bytes gives its own ・, so the count of bad bytes stays visible in the
        // text.
        QTest::newRow("no character bytes")
            << QByteArray("a\x80\xA0\xFD\xFE\xFFz") << QStringLiteral("a・・・・・z");
        // A space cannot be the second byte of a pair, so 81 alone becomes ・ and the space is
        // decoded afresh. Swallowing it could eat a separator or a line end.
        QTest::newRow("broken lead keeps next byte") << QByteArray("\x81 z") << QStringLiteral("・ z");
        // The text ends before the second byte, so the decoder must not read past the end and
        // gives one ・.
        QTest::newRow("lead at the end") << QByteArray("ab\x88") << QStringLiteral("ab・");
        // Each broken pair makes two characters where a whole one makes one:
        // more than the room a well-formed text needs.
        QTest::newRow("many broken leads among kanji")
            << QByteArray("\x95\x5C").repeated(3) + QByteArray("\x81 ").repeated(500) + QByteArray("\x8E\xA6")
            << QStringLiteral("表表表") + QStringLiteral("・ ").repeated(500) + QStringLiteral("示");
        // Three broken pairs in a row, six bytes, give six characters, and the bytes after the
        // leads, a space, ! and a comma, are all kept.
        QTest::newRow("broken leads only") << QByteArray("\x81 \x82!\xE0,") << QStringLiteral("・ ・!・,");
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Cp932::decode(bytes), text);
    }

    // Rows of characters that CP932 holds under more than one code, with the code each must be
    // brought to.
    void canonical_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        // ED 40 and FA 5C are the same kanji. The single bytes x and y around it show that the
        // scan keeps in step with the pairs.
        QTest::newRow("NEC selected IBM") << QByteArray("x\xED\x40y") << QByteArray("x\xFA\x5Cy");
        QTest::newRow("NEC row 13") << QByteArray("\x87\x90") << QByteArray("\x81\xE0");
        // Two different codes of the not sign in one input both end as 81 CA, so afterwards equal
        // texts have equal bytes.
        QTest::newRow("IBM not sign") << QByteArray("\xEE\xF9\xFA\x54") << QByteArray("\x81\xCA\x81\xCA");
        QTest::newRow("user-defined stays") << QByteArray("\xF0\x40") << QByteArray("\xF0\x40");
        // Decoding and encoding these again would turn each into the code of ・, so canonical has
        // to pass bytes that are no character through as they are.
        QTest::newRow("no character bytes stay")
            << QByteArray("\x80\xA0\xFD\xFE\xFF") << QByteArray("\x80\xA0\xFD\xFE\xFF");
    }
    void canonical()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QCOMPARE(Cp932::canonical(bytes), expected);
    }

    // Rows of a locale with the texts it shows for 31 January 2005 and for day zero. The day 31
    // cannot be a month, so a mixed-up order cannot pass unseen.
    void dateText_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dayZero");
        QTest::newRow("C") << QLocale::c() << QStringLiteral("2005/01/31") << QStringLiteral("1899/12/30");
        QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan)
                                  << QStringLiteral("2005/01/31") << QStringLiteral("1899/12/30");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("31.01.2005")
                                << QStringLiteral("30.12.1899");
        // The month and day have no leading zeros here, but the year still has four digits, as in
        // the other rows.
        QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                    << QStringLiteral("1/31/2005") << QStringLiteral("12/30/1899");
        QTest::newRow("British English") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                                         << QStringLiteral("31/01/2005") << QStringLiteral("30/12/1899");
        // Dates code page 932 cannot hold (other digits, direction marks)
        // would fail the report's save: the Japanese form in ASCII digits.
        QTest::newRow("Egyptian Arabic") << QLocale(QStringLiteral("ar_EG")) << QStringLiteral("2005/01/31")
                                         << QStringLiteral("1899/12/30");
        QTest::newRow("Persian") << QLocale(QStringLiteral("fa_IR")) << QStringLiteral("2005/01/31")
                                 << QStringLiteral("1899/12/30");
        QTest::newRow("Marathi") << QLocale(QStringLiteral("mr_IN")) << QStringLiteral("2005/01/31")
                                 << QStringLiteral("1899/12/30");
        // The Korean date is made of ASCII digits, dots and blanks, which CP932 holds, so the
        // Japanese form is not put in its place.
        QTest::newRow("Korean keeps its own")
            << QLocale(QStringLiteral("ko_KR")) << QStringLiteral("2005. 1. 31.")
            << QStringLiteral("1899. 12. 30.");
    }
    // Checks showing and reading a date as a pair, and then that the stored form does not follow
    // the locale.
    void dateText()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(QString, dayZero);
        const DateText dates(locale);
        QCOMPARE(dates.format(QDate(2005, 1, 31)), text);
        // The shown text must read back as the same date, also for locales that fell back to the
        // Japanese form.
        QCOMPARE(dates.parse(text), std::optional<QDate>(QDate(2005, 1, 31)));
        QCOMPARE(dates.format(DateText::dayZero()), dayZero);
        // Whatever is shown, the file gets the one form.
        QCOMPARE(DateText::storedText(DateText::dayZero()), QStringLiteral("1899/12/30"));
        QCOMPARE(DateText::storedText(QDate(2005, 1, 31)), QStringLiteral("2005/01/31"));
    }

    // The stored forms read in every locale, then the locale's own short
    // date; nothing else, and no two-digit year.
    void storedDates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: not read
        // The one-digit month and day make the rows without zeros possible; the other date has two
        // digits in both places.
        const QDate jan5(2026, 1, 5);
        const QDate dec15(2026, 12, 15);
        const QStringList locales{QStringLiteral("C"), QStringLiteral("ja_JP"), QStringLiteral("en_US"),
                                  QStringLiteral("en_GB"), QStringLiteral("de_DE")};
        // Five locales with eleven texts each make 55 rows; the nine rows after the loop cover
        // what differs between locales.
        for (const QString &l : locales) {
            // The locale goes into the row's name, so a failure shows which locale it was and the
            // names stay distinct.
            const QByteArray n = l.toLatin1();
            QTest::addRow("%s stored", n.constData()) << l << QStringLiteral("2026/12/15") << dec15;
            QTest::addRow("%s without zeros", n.constData()) << l << QStringLiteral("2026/1/5") << jan5;
            QTest::addRow("%s one zero", n.constData()) << l << QStringLiteral("2026/01/5") << jan5;
            QTest::addRow("%s blanks", n.constData()) << l << QStringLiteral(" 2026/01/05 ") << jan5;
            QTest::addRow("%s ISO", n.constData()) << l << QStringLiteral("2026-01-05") << jan5;
            // Missing zeros are accepted with slashes but not with hyphens: 2026/1/5 is read,
            // 2026-1-5 is not.
            QTest::addRow("%s ISO without zeros", n.constData())
                << l << QStringLiteral("2026-1-5") << QDate();
            QTest::addRow("%s two-digit year", n.constData()) << l << QStringLiteral("26/1/5") << QDate();
            QTest::addRow("%s no such day", n.constData()) << l << QStringLiteral("2026/02/30") << QDate();
            // A month may have one or two digits. 001 is refused although its value would be a
            // valid month.
            QTest::addRow("%s three-digit month", n.constData())
                << l << QStringLiteral("2026/001/05") << QDate();
            QTest::addRow("%s with time", n.constData())
                << l << QStringLiteral("2026/01/05 10:00") << QDate();
            QTest::addRow("%s empty", n.constData()) << l << QString() << QDate();
        }
        // The same day is written month first here and day first in the en_GB row, 1/5/2026
        // against 05/01/2026. Both must give 5 January.
        QTest::newRow("en_US short date") << "en_US" << QStringLiteral("1/5/2026") << jan5;
        QTest::newRow("en_US two-digit year") << "en_US" << QStringLiteral("1/5/26") << QDate();
        QTest::newRow("en_GB short date") << "en_GB" << QStringLiteral("05/01/2026") << jan5;
        QTest::newRow("de_DE short date") << "de_DE" << QStringLiteral("05.01.2026") << jan5;
        QTest::newRow("de_DE two-digit year") << "de_DE" << QStringLiteral("05.01.26") << QDate();
        // With dots as its own separator, German must not take a slashed text for a date, rather
        // than guess between month and day.
        QTest::newRow("de_DE reads no US date") << "de_DE" << QStringLiteral("1/5/2026") << QDate();
        QTest::newRow("ja_JP reads no US date") << "ja_JP" << QStringLiteral("1/5/2026") << QDate();
        QTest::newRow("C reads no German date") << "C" << QStringLiteral("05.01.2026") << QDate();
        // The locale shows other digits, but the stored form is in ASCII digits and must be read
        // all the same.
        QTest::newRow("ar_EG reads ASCII digits") << "ar_EG" << QStringLiteral("2026/01/05") << jan5;
    }
    // Compares the date read with the row's date, where an invalid date in the row means that
    // nothing may be read.
    void storedDates()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const std::optional<QDate> read = DateText(QLocale(locale)).readStored(text);
        // An empty result becomes an invalid date, so one compare serves both kinds of row.
        QCOMPARE(read.value_or(QDate()), date);
        // Catches a reader that returns a value holding an invalid date, which the compare above
        // would let through.
        QCOMPARE(read.has_value(), date.isValid());
    }

    // Texts that the C locale, which writes 2005/01/31, must not read as a date.
    void dateTextRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("other order") << QStringLiteral("31.01.2005");
        // The form is right but February has no day 30, so checking digits and separators is not
        // enough.
        QTest::newRow("no such day") << QStringLiteral("2005/02/30");
        QTest::newRow("words") << QStringLiteral("yesterday");
        // The date must be the whole text; a valid beginning followed by a time does not count.
        QTest::newRow("date and time") << QStringLiteral("2005/01/31 10:00:00");
    }
    // A refusal is an empty optional, not an invalid date inside one.
    void dateTextRefuses()
    {
        QFETCH(QString, text);
        QCOMPARE(DateText(QLocale::c()).parse(text), std::nullopt);
    }

    // Rows for a moment shown as date and time, around midnight and in locales whose digits or
    // time words CP932 cannot hold.
    void clockText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");
        const QDate day(2005, 1, 31);
        // A time of exactly 0:00:00 is left out and only the date is shown; the next row, one
        // second later, brings the time back.
        QTest::newRow("midnight has no time")
            << "ja_JP" << QDateTime(day, QTime(0, 0, 0)) << QStringLiteral("2005/01/31");
        // The hour has no leading zero while minutes and seconds have two digits: 0:00:01.
        QTest::newRow("one second after")
            << "ja_JP" << QDateTime(day, QTime(0, 0, 1)) << QStringLiteral("2005/01/31 0:00:01");
        QTest::newRow("afternoon") << "ja_JP" << QDateTime(day, QTime(13, 5, 9))
                                   << QStringLiteral("2005/01/31 13:05:09");
        QTest::newRow("Arabic digits")
            << "ar_EG" << QDateTime(day, QTime(13, 5, 9)) << QStringLiteral("2005/01/31 13:05:09");
        // The date keeps its Korean form while the time is in plain digits, so the two parts fall
        // back separately.
        QTest::newRow("Hangul time, own date")
            << "ko_KR" << QDateTime(day, QTime(13, 5, 9)) << QStringLiteral("2005. 1. 31. 13:05:09");
        QTest::newRow("German as it is")
            << "de_DE" << QDateTime(day, QTime(13, 5, 9)) << QStringLiteral("31.01.2005 13:05:09");
    }
    // Builds the DateText from the locale's name, so a row needs only text and a moment.
    void clockText()
    {
        QFETCH(QString, locale);
        QFETCH(QDateTime, moment);
        QFETCH(QString, text);
        QCOMPARE(DateText(QLocale(locale)).clockText(moment), text);
    }

    // Checks both directions of the mark on text; the byte form has its own test below.
    void lineBreakMarkDecodesOnlyTheUpperCaseMark()
    {
        // The first three characters become CR LF. What remains, %n%%N, has a lower-case mark and
        // one without its closing %, and both stay as typed.
        QCOMPARE(LineBreakMark::decode(QStringLiteral("%N%%n%%N")), QStringLiteral("\r\n%n%%N"));
        // CR LF counts as one break, while the lone LF and the lone CR are one each, so the text
        // gets three marks.
        QCOMPARE(LineBreakMark::encode(QStringLiteral("a\r\n\nb\r")), QStringLiteral("a%N%%N%b%N%"));
    }

    // The editors' LF and the program's CR LF, each way in one pass.
    void lineBreaks_data()
    {
        // The lf column is both the result expected from toLf and the input for toCrLf.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lf");
        QTest::addColumn<QString>("crLf");
        QTest::newRow("none") << "ab"
                              << "ab"
                              << "ab";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("CR LF") << "a\r\nb\r\n"
                               << "a\nb\n"
                               << "a\r\nb\r\n";
        QTest::newRow("LF") << "\na\n\nb"
                            << "\na\n\nb"
                            << "\r\na\r\n\r\nb";
        QTest::newRow("lone CR") << "a\rb\r"
                                 << "a\nb\n"
                                 << "a\r\nb\r\n";
        // Only the CR directly before the LF joins it: CR, CR LF, CR are three breaks, not four
        // and not two.
        QTest::newRow("CR CR LF") << "\r\r\n\r"
                                  << "\n\n\n"
                                  << "\r\n\r\n\r\n";
    }
    // toCrLf starts from the LF form rather than from the row's text, the order in which the two
    // are meant to work together.
    void lineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, lf);
        QFETCH(QString, crLf);
        QCOMPARE(LineBreaks::toLf(text), lf);
        QCOMPARE(LineBreaks::toCrLf(lf), crLf);
    }

    // Records mark line breaks in the converted bytes: the same bytes as
    // marking the text, and back the same text, also beside characters
    // whose second byte is 'N' (ク 83 4E) or a backslash (表 95 5C).
    void lineBreakMarkInTheBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("breaks of each kind") << QStringLiteral("a\r\n\nb\r");
        // A mark typed by hand is not escaped, so it comes back as a line break. The last check
        // therefore compares with the text form's round trip and not with the row's text.
        QTest::newRow("marks typed") << QStringLiteral("ク%N%ク%n%");
        // In bytes the start is 25 83 4E 25. The 4E before the second % is half of ク, so it must
        // not be taken for the N of a mark.
        QTest::newRow("second byte N") << QStringLiteral("%ク%\r\nク");
        QTest::newRow("second byte backslash") << QStringLiteral("表\r\n示");
        QTest::newRow("no break") << QStringLiteral("表示");
    }
    // Encodes once in bytes and once in text, and requires the same bytes and the same text after
    // decoding.
    void lineBreakMarkInTheBytes()
    {
        QFETCH(QString, text);
        // The byte form takes a buffer from its caller; it is kept in this scope for as long as
        // the result is used.
        QByteArray room;
        const QByteArray bytes = LineBreakMark::encode(Cp932::encode(text), room);
        QCOMPARE(bytes, Cp932::encode(LineBreakMark::encode(text)));
        QCOMPARE(LineBreakMark::decode(Cp932::decode(bytes)),
                 LineBreakMark::decode(LineBreakMark::encode(text)));
    }

    // Blank lines of every line end, held together, keep their bytes around
    // a new key and before a new section.
    void blankLinesKeepTheirBytes()
    {
        QTemporaryDir dir;
        // The leading blank lines, the mixed run after k=1 and the last line of two spaces without
        // a line end are the bytes to be kept.
        ProfileFile file = loaded(dir, "\r\n\n[a]\r\nk=1\r\n \t\r\n\n\r\r\r\n  ");
        // The new key goes right after k=1, the last line of its section that is not blank, and so
        // before the run of blank lines.
        file.setValue("a", "k2", "2");
        // The new section goes to the end. The last line has no line end, so it first gets CR LF,
        // and its two spaces stay.
        file.setValue("b", "x", "1");
        QCOMPARE(file.bytes(),
                 QByteArray("\r\n\n[a]\r\nk=1\r\nk2=2\r\n \t\r\n\n\r\r\r\n  \r\n[b]\r\nx=1\r\n"));
        QCOMPARE(file.value("a", "k", ""), QByteArray("1"));
    }

    // Keys asked for in file order are looked for first in the line after
    // the last one found; a key holding '=' is never the line whose name is
    // only its first part.
    void keyWithEqualsSignIsNotItsFirstPart()
    {
        QTemporaryDir dir;
        // The order of the three reads matters: after x is found, the line tried next is b=c=5,
        // which begins with the key b=c asked for then.
        const ProfileFile file = loaded(dir, "[s]\r\nx=4\r\nb=c=5\r\n");
        QCOMPARE(file.value("s", "x", "-"), QByteArray("4"));
        // The name of a line ends at its first =, so b=c=5 has the name b and the key b=c gets the
        // default.
        QCOMPARE(file.value("s", "b=c", "-"), QByteArray("-"));
        // Everything after the first = is the value, further = signs included.
        QCOMPARE(file.value("s", "b", "-"), QByteArray("c=5"));
    }

    // A copy of a document and the document itself write apart.
    void copiesWriteApart()
    {
        QTemporaryDir dir;
        ProfileFile original = loaded(dir, "[s]\r\nk=0\r\n");
        // Written before the copy is made, so the copy is taken of a document that has already
        // been changed.
        original.setValue("s", "k", "1");
        ProfileFile copy = original;
        // From here the writes alternate between the two, replacing a line and adding one in each,
        // so a line still shared would show the other's value.
        copy.setValue("s", "k", "2");
        original.setValue("s", "k", "3");
        copy.setValue("s", "n", "copy");
        original.setValue("s", "n", "original");
        QCOMPARE(copy.bytes(), QByteArray("[s]\r\nk=2\r\nn=copy\r\n"));
        QCOMPARE(original.bytes(), QByteArray("[s]\r\nk=3\r\nn=original\r\n"));
        // Reads are checked as well as bytes, since a remembered line position must not lead one
        // document to the other's text.
        QCOMPARE(copy.value("s", "k", ""), QByteArray("2"));
        QCOMPARE(original.value("s", "n", ""), QByteArray("original"));
    }

    // Values a single CP932 line cannot hold: a line break would end the line early and make the
    // rest a line of its own.
    void setTextRefusesWithoutWriting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("line break") << QStringLiteral("a\r\nb");
        QTest::newRow("lone LF") << QStringLiteral("a\nb");
        QTest::newRow("emoji") << QStringLiteral("\U0001F600");
    }
    // A refused value must leave no trace: not in the document, not in its modified flag, and not
    // on the disk.
    void setTextRefusesWithoutWriting()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        ProfileFile file(dir.filePath(QStringLiteral("x.ini")));
        // The file does not exist, and loading it still succeeds, as an empty document.
        QVERIFY(file.load());
        QVERIFY(!file.setText(QStringLiteral("s"), QStringLiteral("k"), value));
        QVERIFY(!file.isModified());
        // Saving an unchanged document succeeds without writing, so the file is not even created.
        QVERIFY(file.save());
        QVERIFY(!QFile::exists(file.path()));
    }

    // A failed load or save must name the file in its message and leave what is on the disk
    // untouched.
    void saveFailuresLeaveTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ro.ini"));
        TestSupport::writeFile(path, "[s]\r\nk=old\r\n");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        ProfileFile file(path);
        QVERIFY(file.load());
        // The change is accepted in memory; a read-only file shows only when the document is
        // saved.
        QVERIFY(file.setText(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("new")));
        const Result saved = file.save();
        QVERIFY(!saved);
        QCOMPARE(saved.error, path + QStringLiteral(" に書き込めません"));
        QCOMPARE(TestSupport::readFile(path), QByteArray("[s]\r\nk=old\r\n"));

        // A directory in the file's place is no file to replace.
        const QString folder = dir.filePath(QStringLiteral("folder.ini"));
        QVERIFY(QDir().mkdir(folder));
        ProfileFile onFolder(folder);
        const Result loaded = onFolder.load();
        QVERIFY(!loaded);
        QCOMPARE(loaded.error, folder + QStringLiteral(" を読み込めません"));
        // An unchanged document would not be written at all and its save would succeed, so a value
        // is set to make save really try.
        onFolder.setValue("s", "k", "v");
        QVERIFY(!onFolder.save());
        QVERIFY(QFileInfo(folder).isDir());
    }

    // Rows of what stands at the path before the write, whether it is read-only, and which of the
    // helper's outcomes must follow.
    void atomicWrite_data()
    {
        QTest::addColumn<QString>("before"); // "" none, "dir" a folder, else the file's bytes
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("new file") << QString() << false << "written";
        QTest::newRow("replaced") << QStringLiteral("old") << false << "written";
        // A rename alone would need no write access to the old file, so the read-only case has to
        // be tested for and refused explicitly.
        QTest::newRow("read-only file kept") << QStringLiteral("old") << true << "cannot create";
        QTest::newRow("folder in the way") << QStringLiteral("dir") << false << "cannot create";
    }
    // Builds the row's starting state, writes, and checks the outcome, the bytes and what else is
    // left in the folder.
    void atomicWrite()
    {
        QFETCH(QString, before);
        QFETCH(bool, readOnly);
        QFETCH(QString, outcome);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.txt"));
        if (before == QLatin1String("dir"))
            QVERIFY(QDir().mkdir(path));
        else if (!before.isEmpty())
            TestSupport::writeFile(path, before.toLatin1());
        if (readOnly)
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));

        // Asked beforehand, the check foretells the write.
        QCOMPARE(AtomicFile::canWrite(path), outcome == QLatin1String("written"));
        QCOMPARE(written(path, "new\r\n"), outcome);

        // The bytes are checked on failure too: a refused write must leave the old file complete.
        // A folder in the way has no bytes to compare.
        if (outcome == QLatin1String("written"))
            QCOMPARE(TestSupport::readFile(path), QByteArray("new\r\n"));
        else if (before != QLatin1String("dir"))
            QCOMPARE(TestSupport::readFile(path), before.toLatin1());
        // Hidden entries are listed as well, so a temporary file left beside the target would be
        // seen after success or failure.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("f.txt")});
        // The parent folder is missing, so there is no place to create the file, and the check and
        // the write must agree on that.
        QVERIFY(!AtomicFile::canWrite(dir.filePath(QStringLiteral("no/such/folder"))));
        QCOMPARE(written(dir.filePath(QStringLiteral("no/such/folder")), "x"),
                 QStringLiteral("cannot create"));
    }

    // What the platform's functions do in a folder that takes no new file:
    // the file itself is written.
    void atomicWriteFallsBackToTheFileInAFolderThatTakesNoNewFile()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/f.ini");
        // Longer than the new text on purpose: written in place without cutting the file, the old
        // tail would remain after "new".
        TestSupport::writeFile(path, "old bytes, longer than the new ones");
        // Whether a folder can be locked depends on the system and the user. The unlock after a
        // failed attempt keeps a partly locked folder from outliving the test.
        if (!lockFolder(folder)) {
            unlockFolder(folder);
            QSKIP("no way to make a folder refuse new files here");
        }
        // From here to the unlock only results are collected. A check failing now would return
        // with the folder still locked, and the temporary folder could not be removed.
        const bool canWriteFile = AtomicFile::canWrite(path);
        const bool canCreate = AtomicFile::canWrite(folder + QStringLiteral("/g.ini"));
        const QString inPlace = written(path, "new");
        const QString created = written(folder + QStringLiteral("/g.ini"), "x");
        // The second write in place is much larger than the file and runs out of room partway,
        // after the old file has already been opened for writing.
        const QString full = withFullDisk([&] { return written(path, QByteArray(500, 'z')); });
        const QByteArray afterFull = TestSupport::readFile(path);
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        unlockFolder(folder);

        QVERIFY(canWriteFile);
        // The fallback needs an existing file: a new name in the same folder is still refused.
        QVERIFY(!canCreate);
        QCOMPARE(inPlace, QStringLiteral("written"));
        QCOMPARE(created, QStringLiteral("cannot create"));
        QCOMPARE(files, QStringList{QStringLiteral("f.ini")});
#ifdef Q_OS_LINUX
        // Cut on a full disk, the file gets its old bytes back.
        QCOMPARE(full, QStringLiteral("write failed"));
        // "new" are the old bytes at that point, put there by the first write in place.
        QCOMPARE(afterFull, QByteArray("new"));
#else
        Q_UNUSED(full);
        Q_UNUSED(afterFull);
#endif
    }

    // Here the folder takes new files, so the failure happens away from the old file and nothing
    // has to be put back.
    void atomicWriteOnAFullDiskKeepsTheOldFile()
    {
#ifdef Q_OS_LINUX
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.desktop"));
        TestSupport::writeFile(path, "old");
        QCOMPARE(withFullDisk([&] { return written(path, QByteArray(500, 'z')); }),
                 QStringLiteral("write failed"));
        QCOMPARE(TestSupport::readFile(path), QByteArray("old"));
        // The unfinished new file must be gone again, hidden or not.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("f.desktop")});
#else
        QSKIP("needs a file size limit");
#endif
    }

    // Killed in the middle of a write in place, 25 times at fixed-seed random
    // moments: the file is whole, old or new, or its old bytes are offered
    // back, and putting them back gives the old file.
    void anInPlaceWriteKilledIsWholeOrOfferedBack()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/f.mod");
        // Old and new differ in size and in letters, 4 MiB of a with line ends and 5 MiB of b, so
        // a mixture or a cut file cannot equal either.
        QByteArray before(4 << 20, 'a');
        QByteArray after(5 << 20, 'b');
        for (qsizetype i = 0; i < before.size(); i += 4096)
            before[i] = '\n';
        TestSupport::writeFile(path, before);
        if (!lockFolder(folder)) {
            unlockFolder(folder);
            QSKIP("no way to make a folder refuse new files here");
        }
        // Unlocks on each way out, failing checks included. Declared after dir, it runs before the
        // temporary folder is deleted, which needs the folder unlocked.
        const auto unlock = qScopeGuard([&folder] { unlockFolder(folder); });
        // The moments spread over one whole write, as long as it takes here.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(AtomicFile::write(path, after, QStringLiteral("x")));
        // A quarter more than the measured time, in microseconds: 80,000,000 ns give 80,000 and
        // then 100,000. Some kills can thus fall after the write has ended.
        const qint64 spanUs = clock.nsecsElapsed() / 1000 * 5 / 4;
        // The fixed seed gives the same series of numbers in each run, but the moments still scale
        // with the measured time.
        QRandomGenerator random(21);
        int whole = 0;
        int offered = 0;
        for (int kill = 0; kill < 25; ++kill) {
            // Each round starts from the old file, with nothing kept aside.
            TestSupport::writeFile(path, before);
            // The child runs only the write: 5 MiB in odd rounds, so the file grows, and 1 MiB in
            // even ones, so it shrinks. It leaves through _exit, which skips the destructors that
            // would unlock and delete the parent's folder.
            const pid_t writer = fork();
            if (writer == 0)
                _exit(AtomicFile::write(path, kill % 2 ? after : before.left(1 << 20), QStringLiteral("x"))
                          ? 0
                          : 1);
            QThread::usleep(random.bounded(quint64(spanUs)));
            ::kill(writer, SIGKILL);
            // The file may be looked at only when the writer is really gone. A child that ended
            // earlier stays until it is waited for, so its process number cannot have passed to
            // another process when the kill is sent.
            waitpid(writer, nullptr, 0);

            const QByteArray now = TestSupport::readFile(path);
            const QList<AtomicFile::KeptCopy> copies = AtomicFile::keptCopies(folder);
            // One writer makes at most one copy, and the copies of earlier rounds have been
            // removed.
            QVERIFY(copies.size() <= 1);
            // A copy alone does not mean a cut file: the writer can be killed after its last byte
            // and before it removes the copy.
            const bool cut = !copies.isEmpty() && AtomicFile::isOfferedBack(copies.first());
            if (!cut) {
                // Nothing is offered back, so the file must equal one of three whole contents: the
                // old one, the 5 MiB one or the 1 MiB one.
                QVERIFY2(now == before || now == after || now == before.left(1 << 20),
                         qPrintable(QStringLiteral("round %1: the file was cut at %2 bytes with nothing "
                                                   "offered back")
                                        .arg(kill)
                                        .arg(now.size())));
                ++whole;
            } else {
                QCOMPARE(copies.first().recordPath, QFileInfo(path).absoluteFilePath());
                // The copy must hold the complete old file, since it is the only source left once
                // the write has begun to overwrite it.
                QVERIFY2(copies.first().bytes == before, qPrintable(QStringLiteral("round %1 copy %2 written %3 now %4").arg(kill).arg(copies.first().bytes.size()).arg(copies.first().writtenSize).arg(now.size())));
                ++offered;
            }
            // The state folder is shared by the rounds and by other tests, so a copy left here
            // would be counted again.
            for (const AtomicFile::KeptCopy &copy : copies)
                QVERIFY(QFile::remove(copy.path));
        }
        // How the kills divide depends on the machine's timing, so the split is reported and not
        // checked.
        qInfo("%d kills left the file whole, %d cut it and offered it back", whole, offered);
        QCOMPARE(whole + offered, 25);
    }

    // The data written, the final step refused: a file that stays writable
    // but cannot be replaced (append-only). That is a failure, and the file
    // keeps its bytes, with nothing left beside it.
    void aReplaceRefusedAfterTheWriteIsAFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.mod"));
        TestSupport::writeFile(path, "old bytes");
        // Fails where the tool, the file system or the user's rights do not allow the attribute,
        // and then the test is skipped.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+a"), path}) != 0)
            QSKIP("no append-only attribute here");
        const QString outcome = written(path, "new bytes, written in full before the replace");
        // Taken off before the checks: an append-only file cannot be deleted, so a failing check
        // would leave the temporary folder behind.
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-a"), path});
        // The second text and not "cannot create", since the new data was already on the disk when
        // the replace was refused.
        QCOMPARE(outcome, QStringLiteral("write failed"));
        QCOMPARE(TestSupport::readFile(path), QByteArray("old bytes"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("f.mod")});
    }

    // A copy whose write ended is not offered back; a missing, cut or
    // changed file is.
    void aKeptCopyIsOfferedBackOnlyForACutWrite_data()
    {
        QTest::addColumn<QByteArray>("file"); // what the record holds at the start; "-" none
        QTest::addColumn<bool>("offered");
        QTest::newRow("the write ended") << QByteArray("new bytes") << false;
        QTest::newRow("cut short") << QByteArray("new by") << true;
        QTest::newRow("emptied") << QByteArray() << true;
        // Nine bytes like the new text, so the size alone would call the write finished; only the
        // hash shows the difference.
        QTest::newRow("same size, other bytes") << QByteArray("new bytez") << true;
        QTest::newRow("gone") << QByteArray("-") << true;
    }
    // Puts a copy by hand beside a file in the row's state and asks whether the old bytes should
    // be offered.
    void aKeptCopyIsOfferedBackOnlyForACutWrite()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, offered);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/f.mod");
        TestSupport::writeFile(path, "old bytes");
        if (!lockFolder(folder)) {
            unlockFolder(folder);
            QSKIP("no way to make a folder refuse new files here");
        }
        // A write in place of the new bytes whose copy stayed: the copy is
        // made before the write and removed after, so one made by hand
        // stands for a crash in between.
        QVERIFY(AtomicFile::write(path, "new bytes", QStringLiteral("x")));
        // A write that ends removes its own copy, so the one made by hand below will be the only
        // one for this folder.
        QVERIFY(AtomicFile::keptCopies(folder).isEmpty());
        const QString kept = AtomicFile::keptCopyFolder() + QStringLiteral("/hand.kept");
        // The layout is a heading line, the file's absolute path, a size, the SHA-256 of the new
        // data in hex, and then the old bytes up to the end. Old and new text are both nine bytes
        // long here.
        TestSupport::writeFile(
            kept, "quillbar in-place copy\n" + QFileInfo(path).absoluteFilePath().toUtf8() + "\n9\n" +
                      QCryptographicHash::hash("new bytes", QCryptographicHash::Sha256).toHex() +
                      "\nold bytes");
        // The folder must take changes again before the row that removes the file can do so.
        unlockFolder(folder);
        if (file == "-")
            QVERIFY(QFile::remove(path));
        else
            TestSupport::writeFile(path, file);
        const QList<AtomicFile::KeptCopy> copies = AtomicFile::keptCopies(folder);
        // Removed before the checks, so a failing one does not leave the copy in the state folder
        // for later tests.
        QFile::remove(kept);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies.first().bytes, QByteArray("old bytes"));
        QCOMPARE(AtomicFile::isOfferedBack(copies.first()), offered);
        QVERIFY(AtomicFile::keptCopies(dir.path()).isEmpty());
    }

    // Values are handed out in CP932 whatever the file's encoding, and a file with a byte order
    // mark is still written in UTF-8.
    void utf8FileGetsUtf8Text()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bom.ini"));
        TestSupport::writeFile(path, QByteArray("\xEF\xBB\xBF[a]\r\nk=表\r\n"));
        ProfileFile file(path);
        QVERIFY(file.load());
        // The file holds 表 as three UTF-8 bytes; value gives its CP932 form, 95 5C.
        QCOMPARE(file.value("a", "k", ""), QByteArray("\x95\x5C"));
        QVERIFY(file.setText(QStringLiteral("a"), QStringLiteral("j"), QStringLiteral("示")));
        QVERIFY(file.save());
        // The mark and the old line stay as they were, and the new line is in UTF-8 too, so the
        // file does not mix encodings.
        QCOMPARE(TestSupport::readFile(path), QByteArray("\xEF\xBB\xBF[a]\r\nk=表\r\nj=示\r\n"));
    }

    // A file without a mark is CP932 unless its bytes are UTF-8 beyond
    // ASCII and no CP932: then it reads as UTF-8 and is written back in
    // CP932 whole; one that CP932 cannot hold stays UTF-8 whole.
    void encodingOfAFileWithoutMark_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QByteArray>("saved"); // after j=示 is added
        const auto cp932 = [](const QString &text) {
            return Cp932::encode(text);
        };
        // The line in section b is never touched, yet it must be converted as well: a file half in
        // UTF-8 could not be read back.
        QTest::newRow("UTF-8 Japanese")
            << QStringLiteral("[a]\r\nk=表と山田\r\n[b]\r\nx=ｱ\r\n").toUtf8() << QStringLiteral("表と山田")
            << cp932(QStringLiteral("[a]\r\nk=表と山田\r\nj=示\r\n[b]\r\nx=ｱ\r\n"));
        QTest::newRow("CP932 Japanese")
            << cp932(QStringLiteral("[a]\r\nk=表と山田\r\n")) << QStringLiteral("表と山田")
            << cp932(QStringLiteral("[a]\r\nk=表と山田\r\nj=示\r\n"));
        // é in UTF-8 is ﾃｩ in CP932: a file that is both stays CP932.
        QTest::newRow("valid both ways stays CP932")
            << QByteArray("[a]\r\nk=\xC3\xA9\r\n") << QStringLiteral("ﾃｩ")
            << QByteArray("[a]\r\nk=\xC3\xA9\r\nj=\x8E\xA6\r\n");
        // ASCII bytes are the same in both encodings, so nothing speaks for UTF-8 and the added 示
        // is written as 8E A6.
        QTest::newRow("ASCII") << QByteArray("[a]\r\nk=v\r\n") << QStringLiteral("v")
                               << QByteArray("[a]\r\nk=v\r\nj=\x8E\xA6\r\n");
        // The Hangul in section b has no CP932 code. That one line keeps the whole file in UTF-8,
        // the new key in section a included.
        QTest::newRow("UTF-8 that CP932 cannot hold stays UTF-8")
            << QStringLiteral("[a]\r\nk=表示です\r\n[b]\r\nh=한글\r\n").toUtf8() << QStringLiteral("表示です")
            << QStringLiteral("[a]\r\nk=表示です\r\nj=示\r\n[b]\r\nh=한글\r\n").toUtf8();
    }
    // Loads the row's bytes, reads k, adds j and compares the saved file byte for byte.
    void encodingOfAFileWithoutMark()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, read);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.ini"));
        TestSupport::writeFile(path, file);
        ProfileFile profile(path);
        QVERIFY(profile.load());
        QCOMPARE(profile.text(QStringLiteral("a"), QStringLiteral("k"), QString()), read);
        QVERIFY(profile.setText(QStringLiteral("a"), QStringLiteral("j"), QStringLiteral("示")));
        QVERIFY(profile.save());
        QCOMPARE(TestSupport::readFile(path), saved);
    }

    // Converted elsewhere and changed nowhere here: the next save still
    // writes it back in CP932, so no later write leaves a mix.
    void aUtf8FileIsSavedInCp932EvenUnchanged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.ini"));
        // (山田 alone would be valid CP932 too, and stay as it is.)
        const QString text = QStringLiteral("[application]\r\ncreator=山田です\r\n");
        TestSupport::writeFile(path, text.toUtf8());
        ProfileFile profile(path);
        QVERIFY(profile.load());
        // Loading itself marks the document as modified, though no value was set; otherwise save
        // would leave the file alone.
        QVERIFY(profile.isModified());
        QVERIFY(profile.save());
        QCOMPARE(TestSupport::readFile(path), Cp932::encode(text));
    }

    // The document goes to the disk in blocks: the file holds exactly the
    // document's bytes, and the blocks seen hold them in order, with lines
    // ending on, before and after a block's edge, longer than a block, a
    // byte order mark and long runs of blank lines.
    void aSaveWrittenInBlocksHoldsTheDocument_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("valueBytes");
        // 200,000 bytes of line ends, more than three times 65536, so a run held together must
        // itself be split over blocks.
        const QByteArray blanks = QByteArray("\r\n").repeated(100000);
        QTest::newRow("short") << QByteArray("[a]\r\nk=v\r\n") << 10;
        // The line is the value plus k= and CR LF, four bytes more: 65528 make 65532, just short
        // of 65536.
        QTest::newRow("a line just under a block") << QByteArray("[a]\r\n") << 65536 - 8;
        // With k= the line has exactly 65536 bytes before its CR LF, so the line end falls beyond
        // that size.
        QTest::newRow("a line of a block") << QByteArray("[a]\r\n") << 65536 - 2;
        QTest::newRow("a line just over a block") << QByteArray("[a]\r\n") << 65536;
        QTest::newRow("lines of several blocks") << QByteArray("[a]\r\nk=v\r\n") << 300000;
        QTest::newRow("blank lines around it") << blanks + "[a]\r\n" + blanks << 70000;
        QTest::newRow("a byte order mark") << QByteArray("\xEF\xBB\xBF[a]\r\nk=v\r\n") << 100;
    }
    // Compares three views of one document: its bytes in memory, the file on the disk, and the
    // blocks joined together.
    void aSaveWrittenInBlocksHoldsTheDocument()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, valueBytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.ini"));
        TestSupport::writeFile(path, before);
        ProfileFile profile(path);
        QVERIFY(profile.load());
        profile.setValue("a", "k", QByteArray(valueBytes, 'x'));
        // A section that follows the long line shows that what comes after an oversized line is
        // neither lost nor moved ahead of it.
        profile.setValue("b", "next", "after it");
        // Taken before the save, so the file is measured against the document as it was asked to
        // be written.
        const QByteArray expected = profile.bytes();
        QByteArray seen;
        // The callback gets each block as a view; appending copies its bytes, and their order in
        // seen is the order of the calls.
        QVERIFY(profile.save([&](QByteArrayView block) { seen.append(block); }));
        QCOMPARE(TestSupport::readFile(path), expected);
        QCOMPARE(seen, expected);
    }

    // The identity of a file: the same while nothing touches it; another
    // when it is replaced, grows or goes; none for what is not a file. A
    // file just written is not settled: a write in the same time step could
    // leave its times as they are.
    void fileIdentityTellsAReplacedFile_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("same");
        QTest::newRow("untouched") << "untouched" << true;
        QTest::newRow("replaced with the same bytes") << "replaced" << false;
        QTest::newRow("grown in place") << "grown" << false;
        QTest::newRow("removed") << "removed" << false;
    }
    // Takes the identity, does what the row says to the file, and compares with the identity taken
    // afterwards.
    void fileIdentityTellsAReplacedFile()
    {
        QFETCH(QString, then);
        QFETCH(bool, same);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.mod"));
        TestSupport::writeFile(path, "[a]\r\nk=v\r\n");
        const FileIdentity before = FileIdentity::of(path);
        QVERIFY(before.known);
        // Holds because the file was written only a moment ago; a long pause before this line
        // could change the answer.
        QVERIFY(!before.isSettled());
        if (then == QLatin1String("replaced")) {
            // Size and content stay the same, but a new file takes the old one's place, and that
            // alone must change the identity.
            QVERIFY(AtomicFile::write(path, QByteArray("[a]\r\nk=v\r\n"), QStringLiteral("x")));
        } else if (then == QLatin1String("grown")) {
            // The file object ends with this branch, which flushes the added byte to the disk
            // before the identity is taken again.
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write("x"), 1);
        } else if (then == QLatin1String("removed")) {
            QVERIFY(QFile::remove(path));
        }
        QCOMPARE(FileIdentity::of(path) == before, same);
        QVERIFY(!FileIdentity::of(dir.path()).known);
        // Two unknown identities are not equal, so a file that could not be examined twice is
        // never taken for an unchanged one.
        QVERIFY(!(FileIdentity() == FileIdentity()));
    }
};

// Makes a main with a QCoreApplication, so the tests need no display. The moc output is included
// after the class because it needs the full definition, which stands only in this source file.
QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
