#include "Cp932.h"
#include "DateText.h"
#include "LineBreakMark.h"
#include "ProfileFile.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("a=b;[c]") << QByteArray("a=b;[c]");
        QTest::newRow("kana and kanji") << QStringLiteral("表示ｱ") << QByteArray("\x95\x5C\x8E\xA6\xB1");
        QTest::newRow("wave dash typed here") << QStringLiteral("\u301C") << QByteArray("\x81\x60");
        QTest::newRow("full-width tilde") << QStringLiteral("\uFF5E") << QByteArray("\x81\x60");
        QTest::newRow("minus sign") << QStringLiteral("\u2212") << QByteArray("\x81\x7C");
        QTest::newRow("double vertical line") << QStringLiteral("\u2016") << QByteArray("\x81\x61");
        QTest::newRow("yen sign") << QStringLiteral("\u00A5") << QByteArray("\x5C");
        QTest::newRow("NEC duplicate") << QStringLiteral("\u7E8A") << QByteArray("\xFA\x5C");
        QTest::newRow("control codes unchanged")
            << QStringLiteral("\x1A\x1C\x7F") << QByteArray("\x1A\x1C\x7F");
    }
    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        bool ok = false;
        QCOMPARE(Cp932::encode(text, &ok), bytes);
        QVERIFY(ok);
        QVERIFY(Cp932::canEncode(text));
    }

    void encodeRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refused");
        QTest::newRow("emoji") << QStringLiteral("ok \U0001F600 ok \U0001F600")
                               << QStringLiteral("\U0001F600");
        QTest::newRow("Latin-1 letter") << QStringLiteral("caf\u00E9") << QStringLiteral("\u00E9");
        QTest::newRow("soft hyphen and hangul")
            << QStringLiteral("a\u00ADb\uD55C") << QStringLiteral("\u00AD\uD55C");
    }
    void encodeRefuses()
    {
        QFETCH(QString, text);
        QFETCH(QString, refused);
        bool ok = true;
        QCOMPARE(Cp932::encode(text, &ok), QByteArray());
        QVERIFY(!ok);
        QVERIFY(!Cp932::canEncode(text));
        QCOMPARE(Cp932::unencodable(text), refused);
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("trail byte 5C") << QByteArray("\x95\x5C\x8E\xA6") << QStringLiteral("表示");
        QTest::newRow("wave dash") << QByteArray("\x81\x60") << QStringLiteral("\uFF5E");
        QTest::newRow("user-defined") << QByteArray("\xF0\x40") << QStringLiteral("\uE000");
        QTest::newRow("no character bytes")
            << QByteArray("a\x80\xA0\xFD\xFE\xFFz") << QStringLiteral("a・・・・・z");
        QTest::newRow("broken lead keeps next byte") << QByteArray("\x81 z") << QStringLiteral("・ z");
        QTest::newRow("lead at the end") << QByteArray("ab\x88") << QStringLiteral("ab・");
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Cp932::decode(bytes), text);
    }

    void canonical_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("NEC selected IBM") << QByteArray("x\xED\x40y") << QByteArray("x\xFA\x5Cy");
        QTest::newRow("NEC row 13") << QByteArray("\x87\x90") << QByteArray("\x81\xE0");
        QTest::newRow("IBM not sign") << QByteArray("\xEE\xF9\xFA\x54") << QByteArray("\x81\xCA\x81\xCA");
        QTest::newRow("user-defined stays") << QByteArray("\xF0\x40") << QByteArray("\xF0\x40");
        QTest::newRow("no character bytes stay")
            << QByteArray("\x80\xA0\xFD\xFE\xFF") << QByteArray("\x80\xA0\xFD\xFE\xFF");
    }
    void canonical()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QCOMPARE(Cp932::canonical(bytes), expected);
    }

    void dateText_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("C") << QLocale::c() << QStringLiteral("2005/01/31");
        QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan)
                                  << QStringLiteral("2005/01/31");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("31.01.2005");
        QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                    << QStringLiteral("1/31/2005");
    }
    void dateText()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        const DateText dates(locale);
        QCOMPARE(dates.format(QDate(2005, 1, 31)), text);
        QCOMPARE(dates.parse(text), std::optional<QDate>(QDate(2005, 1, 31)));
        QCOMPARE(dates.format(DateText::dayZero()).contains(QLatin1String("1899")), true);
    }

    void dateTextRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("other order") << QStringLiteral("31.01.2005");
        QTest::newRow("no such day") << QStringLiteral("2005/02/30");
        QTest::newRow("words") << QStringLiteral("yesterday");
        QTest::newRow("date and time") << QStringLiteral("2005/01/31 10:00:00");
    }
    void dateTextRefuses()
    {
        QFETCH(QString, text);
        QCOMPARE(DateText(QLocale::c()).parse(text), std::nullopt);
    }

    void clockText_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");
        QTest::newRow("midnight has no time")
            << QDateTime(QDate(2005, 1, 31), QTime(0, 0, 0)) << QStringLiteral("2005/01/31");
        QTest::newRow("one second after")
            << QDateTime(QDate(2005, 1, 31), QTime(0, 0, 1)) << QStringLiteral("2005/01/31 0:00:01");
        QTest::newRow("afternoon") << QDateTime(QDate(2005, 1, 31), QTime(13, 5, 9))
                                   << QStringLiteral("2005/01/31 13:05:09");
    }
    void clockText()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, text);
        QCOMPARE(DateText(QLocale(QLocale::Japanese, QLocale::Japan)).clockText(moment), text);
    }

    void lineBreakMarkDecodesOnlyTheUpperCaseMark()
    {
        QCOMPARE(LineBreakMark::decode(QStringLiteral("%N%%n%%N")), QStringLiteral("\r\n%n%%N"));
        QCOMPARE(LineBreakMark::encode(QStringLiteral("a\r\n\nb\r")), QStringLiteral("a%N%%N%b%N%"));
    }

    // Records mark line breaks in the converted bytes: the same bytes as
    // marking the text, and back the same text, also beside characters
    // whose second byte is 'N' (ク 83 4E) or a backslash (表 95 5C).
    void lineBreakMarkInTheBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("breaks of each kind") << QStringLiteral("a\r\n\nb\r");
        QTest::newRow("marks typed") << QStringLiteral("ク%N%ク%n%");
        QTest::newRow("second byte N") << QStringLiteral("%ク%\r\nク");
        QTest::newRow("second byte backslash") << QStringLiteral("表\r\n示");
        QTest::newRow("no break") << QStringLiteral("表示");
    }
    void lineBreakMarkInTheBytes()
    {
        QFETCH(QString, text);
        const QByteArray bytes = LineBreakMark::encode(Cp932::encode(text));
        QCOMPARE(bytes, Cp932::encode(LineBreakMark::encode(text)));
        QCOMPARE(Cp932::decode(LineBreakMark::decode(QByteArrayView(bytes))),
                 LineBreakMark::decode(Cp932::decode(bytes)));
    }

    // Blank lines of every line end, held together, keep their bytes around
    // a new key and before a new section.
    void blankLinesKeepTheirBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("blank.ini"));
        TestSupport::writeFile(path, "\r\n\n[a]\r\nk=1\r\n \t\r\n\n\r\r\r\n  ");
        ProfileFile file(path);
        QVERIFY(file.load());
        file.setValue("a", "k2", "2");
        file.setValue("b", "x", "1");
        QCOMPARE(file.bytes(),
                 QByteArray("\r\n\n[a]\r\nk=1\r\nk2=2\r\n \t\r\n\n\r\r\r\n  \r\n[b]\r\nx=1\r\n"));
        QCOMPARE(file.value("a", "k", ""), QByteArray("1"));
    }

    // A copy of a document and the document itself write apart.
    void copiesWriteApart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("copy.ini"));
        TestSupport::writeFile(path, "[s]\r\nk=0\r\n");
        ProfileFile original(path);
        QVERIFY(original.load());
        original.setValue("s", "k", "1");
        ProfileFile copy = original;
        copy.setValue("s", "k", "2");
        original.setValue("s", "k", "3");
        copy.setValue("s", "n", "copy");
        original.setValue("s", "n", "original");
        QCOMPARE(copy.bytes(), QByteArray("[s]\r\nk=2\r\nn=copy\r\n"));
        QCOMPARE(original.bytes(), QByteArray("[s]\r\nk=3\r\nn=original\r\n"));
        QCOMPARE(copy.value("s", "k", ""), QByteArray("2"));
        QCOMPARE(original.value("s", "n", ""), QByteArray("original"));
    }

    void setTextRefusesWithoutWriting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("line break") << QStringLiteral("a\r\nb");
        QTest::newRow("lone LF") << QStringLiteral("a\nb");
        QTest::newRow("emoji") << QStringLiteral("\U0001F600");
    }
    void setTextRefusesWithoutWriting()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        ProfileFile file(dir.filePath(QStringLiteral("x.ini")));
        QVERIFY(file.load());
        QVERIFY(!file.setText(QStringLiteral("s"), QStringLiteral("k"), value));
        QVERIFY(!file.isModified());
        QVERIFY(file.save());
        QVERIFY(!QFile::exists(file.path()));
    }

    void saveFailuresLeaveTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ro.ini"));
        TestSupport::writeFile(path, "[s]\r\nk=old\r\n");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        ProfileFile file(path);
        QVERIFY(file.load());
        QVERIFY(file.setText(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("new")));
        QString error;
        QVERIFY(!file.save(&error));
        QCOMPARE(error, path + QStringLiteral(" に書き込めません"));
        QCOMPARE(TestSupport::readFile(path), QByteArray("[s]\r\nk=old\r\n"));

        // A directory in the file's place is no file to replace.
        const QString folder = dir.filePath(QStringLiteral("folder.ini"));
        QVERIFY(QDir().mkdir(folder));
        ProfileFile onFolder(folder);
        QVERIFY(!onFolder.load());
        onFolder.setValue("s", "k", "v");
        QVERIFY(!onFolder.save());
        QVERIFY(QFileInfo(folder).isDir());
    }

    void utf8FileGetsUtf8Text()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bom.ini"));
        TestSupport::writeFile(path, QByteArray("\xEF\xBB\xBF[a]\r\nk=表\r\n"));
        ProfileFile file(path);
        QVERIFY(file.load());
        QCOMPARE(file.value("a", "k", ""), QByteArray("\x95\x5C"));
        QVERIFY(file.setText(QStringLiteral("a"), QStringLiteral("j"), QStringLiteral("示")));
        QVERIFY(file.save());
        QCOMPARE(TestSupport::readFile(path), QByteArray("\xEF\xBB\xBF[a]\r\nk=表\r\nj=示\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
