/*
 * Checks the desktop entry XdgAutostart writes and where it goes: quoting of the program path, a
 * check by the standard validator, replacing and deleting, a folder that cannot be made, and the
 * folder chosen from the environment. Entries are written below temporary folders, while the
 * quoting and folder tables only look at returned text. The folder test changes XDG_CONFIG_HOME
 * for the whole process and puts it back before it compares.
 */
#include "XdgAutostart.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestAutostart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void execLineQuotesThePath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("exec");
        QTest::newRow("plain") << QStringLiteral("/opt/quillbar/quillbar")
                               << QByteArray("Exec=\"/opt/quillbar/quillbar\"");
        QTest::newRow("blanks") << QStringLiteral("/home/u/my tools/quillbar")
                                << QByteArray("Exec=\"/home/u/my tools/quillbar\"");
        QTest::newRow("Japanese folder")
            << QStringLiteral("/home/u/道具/quillbar") << QByteArray("Exec=\"/home/u/道具/quillbar\"");
        // Two layers of escaping add up: quoting puts a backslash before the character, and the
        // entry's string rules double that backslash, so $ is stored as two backslashes and $.
        QTest::newRow("shell characters")
            << QStringLiteral("/tmp/a$b`c\"d/q") << QByteArray("Exec=\"/tmp/a\\\\$b\\\\`c\\\\\"d/q\"");
        // One backslash becomes two by quoting and four by the string rules; the literal here
        // shows eight because C++ halves them.
        QTest::newRow("backslash") << QStringLiteral("/tmp/a\\b/q")
                                   << QByteArray("Exec=\"/tmp/a\\\\\\\\b/q\"");
        // A single % would start a field code in an Exec line, so it is doubled.
        QTest::newRow("percent") << QStringLiteral("/tmp/100%/q") << QByteArray("Exec=\"/tmp/100%%/q\"");
        // These take the string escape alone, one backslash and a letter; a raw line break would
        // split the entry.
        QTest::newRow("tab and line breaks")
            << QStringLiteral("/tmp/a\tb\nc\r/q") << QByteArray("Exec=\"/tmp/a\\tb\\nc\\r/q\"");
    }
    void execLineQuotesThePath()
    {
        QFETCH(QString, program);
        QFETCH(QByteArray, exec);
        // Comparing whole lines also catches a path that broke its Exec line in two.
        const QList<QByteArray> lines = XdgAutostart::entryText(program).split('\n');
        QVERIFY2(lines.contains(exec), XdgAutostart::entryText(program).constData());
    }

    void entryIsAValidDesktopEntry()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        QTemporaryDir dir;
        XdgAutostart autostart(QStringLiteral("/home/u/my tools/a$b\tc\nd/quillbar"), dir.path());
        QVERIFY(autostart.add());
        QProcess check;
        check.start(validator, {autostart.entryPath()});
        QVERIFY(check.waitForFinished());
        QCOMPARE(check.exitCode(), 0);
        QCOMPARE(check.readAll(), QByteArray());
    }

    void addReplacesAndRemoveDeletes()
    {
        QTemporaryDir home;
        // Neither level of this folder exists yet, so add() has to make both.
        const QString dir = home.filePath(QStringLiteral("config/autostart"));
        XdgAutostart first(QStringLiteral("/old/place/quillbar"), dir);
        XdgAutostart moved(QStringLiteral("/new place/quillbar"), dir);

        QVERIFY(first.add());
        // Both objects share the folder and thus the entry file; the second add() must overwrite,
        // leaving one file with the new path.
        QVERIFY(moved.add());
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("Quillbar.desktop")});
        QCOMPARE(TestSupport::readFile(moved.entryPath()),
                 XdgAutostart::entryText(QStringLiteral("/new place/quillbar")));
        QVERIFY(moved.storeDescription().contains(moved.entryPath()));

        QVERIFY(moved.remove());
        QVERIFY(!QFile::exists(moved.entryPath()));
        QVERIFY(!moved.remove()); // nothing registered any more
    }

    void addFailsWhenTheFolderCannotBeMade()
    {
        QTemporaryDir home;
        // A plain file where the folder should be stops its creation whatever rights the test runs
        // with.
        TestSupport::writeFile(home.filePath(QStringLiteral("autostart")), "a file in the way");
        XdgAutostart autostart(QStringLiteral("/opt/q"), home.filePath(QStringLiteral("autostart")));
        const Result added = autostart.add();
        QVERIFY(!added);
        QVERIFY(added.error.contains(QStringLiteral("autostart")));
        QCOMPARE(TestSupport::readFile(home.filePath(QStringLiteral("autostart"))),
                 QByteArray("a file in the way"));
    }

    void userFolderFollowsXdgConfigHome_data()
    {
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QString>("folder");
        const QString home = QDir::homePath();
        QTest::newRow("absolute") << QByteArray("/tmp/cfg") << QStringLiteral("/tmp/cfg/autostart");
        QTest::newRow("unset") << QByteArray() << home + QStringLiteral("/.config/autostart");
        QTest::newRow("empty") << QByteArray("") << home + QStringLiteral("/.config/autostart");
        QTest::newRow("relative: ignored")
            << QByteArray("cfg") << home + QStringLiteral("/.config/autostart");
        QTest::newRow("dot: ignored") << QByteArray("./x") << home + QStringLiteral("/.config/autostart");
    }
    void userFolderFollowsXdgConfigHome()
    {
        QFETCH(QByteArray, configHome);
        QFETCH(QString, folder);
        const QByteArray before = qgetenv("XDG_CONFIG_HOME");
        // A null array stands for an unset variable, an empty one for a variable set to nothing;
        // the table has a row for each.
        if (configHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
        const QString dir = XdgAutostart::userAutostartDir();
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the changed value to later rows.
        if (before.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", before);
        QCOMPARE(dir, folder);
    }
};

QTEST_GUILESS_MAIN(TestAutostart)

#include "tst_autostart.moc"
