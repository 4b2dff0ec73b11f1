#include "AppInput.h"
#include "BuildReport.h"
#include "Cp932.h"
#include "InputGuard.h"
#include "NativePath.h"
#include "Output.h"
#include "OutputTemplates.h"
#include "ProfileFile.h"
#include "Record.h"
#include "ReportChoices.h"
#include "ReportCommands.h"
#include "ScriptedPrompts.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "UiSetup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// Text inside the report and the files breaks with CR LF, while the multi-line editors hold a bare
// "\n", so tests that go through an editor use one form going in and the other coming out.
const QString crlf = QStringLiteral("\r\n");
// The day handed to each Record as today's date, so that the dates in the expected texts do not
// depend on when the tests run.
const QDate dayD(2005, 1, 31);
// dayD as DateText writes it for the C locale: four digits of year, then month and day padded to
// two.
const QString textD = QStringLiteral("2005/01/31");

// Every line followed by CR LF, as the report holds it.
QString lines(const QStringList &list)
{
    QString out;
    // The break comes after each element, the last one too, so an empty string stands for an empty
    // line and an empty list for no text: {"a", ""} gives "a\r\n\r\n".
    for (const QString &l : list)
        out += l + crlf;
    return out;
}

// Turns an expected text into the bytes a file should hold. A character outside the code page ends
// the whole run, because expected bytes with something missing would make the comparison that
// follows meaningless.
QByteArray cp932(const QString &text)
{
    bool ok = false;
    const QByteArray bytes = Cp932::encode(text, &ok);
    if (!ok)
        qFatal("test text not in code page 932");
    return bytes;
}

TVersion version(const QString &name, QDate date, QList<TDebug> entries)
{
    // TVersion takes its members in the order entries, name, date, unlike the parameters here,
    // which follow the order in which a version reads in the report.
    return TVersion{std::move(entries), name, date};
}

// A refusal that names the characters and nothing else.
QString listed(const QString &characters)
{
    // ReportFile::bytes asks its caller to word the refusal. Handing the characters back unchanged
    // lets reportBytes compare the error with the bare list.
    return characters;
}

// The visible line of the default version separator. Its breaks before and after are not part of
// it; the expected lists show them as lines of their own.
QString hyphens()
{
    return QString(20, QLatin1Char('-'));
}

// The stored form of the default templates, in the order of every store.
QByteArray storedDefaults()
{
    // A template is one line in the file: breaks inside it are written as %N%, and the real CR LF
    // ends the key. Tests compare these bytes as a whole, so the order of the keys counts as well
    // as their values.
    return cp932(QStringLiteral("[output]\r\n"
                                "versepa=%N%--------------------%N%\r\n"
                                "debsepa=%N%\r\n"
                                "before=%APPNAME%%N%デバッグの記録%N%%N%開発者：%CREATOR%%N%\r\n"
                                "after=%N%以上%N%\r\n"
                                "verfont=%NAME% %DATE%%N%\r\n"
                                "debfont=No.%NUMBER% %DATE%%N%\r\n"));
}

// The arguments of one BuildReport call. The member defaults are the usual case, so "c = {}" in
// layout_data resets everything and a row sets just what differs, with nothing carried over from
// the row before.
struct ReportCase
{
    QList<TVersion> versions;
    QString appName = QStringLiteral("App");
    OutputTemplates templates = OutputTemplates::defaults();
    AppInformation info;
};

// The front text of the default templates for the application "App" with
// no information, with the separator after it.
QStringList defaultFront()
{
    // The two empty lines before the hyphens have different sources. The front template ends its
    // last line with its own %N%, the report adds a break after the front, which makes the first
    // empty line, and the separator opens with %N%, which makes the second.
    return {QStringLiteral("App"),
            QStringLiteral("デバッグの記録"),
            QString(),
            QStringLiteral("開発者："),
            QString(),
            QString(),
            hyphens()};
}

QStringList defaultEnd()
{
    // The template is "%N%以上%N%": its first break gives the empty line on top, its second ends the
    // line, and the break the report adds after the end text gives the last empty line.
    return {QString(), QStringLiteral("以上"), QString()};
}

} // namespace

// Lets ReportCase travel through addColumn and QFETCH. The macro specialises a Qt template, so it
// has to stand at global scope, after the unnamed namespace has closed.
Q_DECLARE_METATYPE(ReportCase)

namespace QTest {
// Gives QCOMPARE a readable text for both sides when two sets of choices differ. Qt Test releases
// the result with delete[], hence qstrdup and not a pointer into a temporary. It has to come
// before the first comparison of two ReportChoices.
template <> char *toString(const ReportChoices &c)
{
    return qstrdup(
        QStringLiteral("scope %1 version '%2' from '%3' to '%4' since %5 until %6 order %7 "
                       "encoding %8 crlf %9 bom %10")
            .arg(int(c.scope))
            .arg(c.version, c.from, c.to, c.since.toString(Qt::ISODate), c.until.toString(Qt::ISODate))
            .arg(int(c.order))
            .arg(int(c.encoding))
            .arg(c.crlf)
            .arg(c.bom)
            .toUtf8()
            .constData());
}
} // namespace QTest

// The commands are made from the record and the two dialogs, so they are built last and given up
// first; a test that swaps one of those objects has to rebuild the commands as well.
class TestReport : public QObject
{
    Q_OBJECT

private:
    // The program directory of one test: settings file, record files and most reports land here.
    // It is deleted with its contents when init() replaces it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Stands in for message boxes and keeps what was shown. restart() leaves it alone, so messages
    // from before and after a restart add up within one test.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<Record> m_record;
    std::unique_ptr<TOutSetForm> m_settings;
    std::unique_ptr<TInputForm> m_info;
    std::unique_ptr<ReportCommands> m_commands;

    QString dir() const { return m_dir->path(); }
    // The dialog is given a directory and forms the file name itself, so this name has to match
    // the one it uses.
    QString settingsFile() const { return m_dir->filePath(QStringLiteral("Quillbar.ini")); }

    // Finds a control by object name and class; one with the right name but another class counts
    // as missing. It ends the run with qFatal because QVERIFY returns without a value and cannot
    // be used in a function that has to return one.
    template <typename W> W *control(QWidget *form, const char *name)
    {
        auto *w = form->findChild<W *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // For the four multi-line editors of the settings dialog: Before, After, VerFont and DebFont.
    // The two separators are one-line edits and are reached through edit().
    QPlainTextEdit *memo(const char *name) { return control<QPlainTextEdit>(m_settings.get(), name); }
    QLineEdit *edit(const char *name) { return control<QLineEdit>(m_settings.get(), name); }
    QLineEdit *field(const char *name) { return control<QLineEdit>(m_info.get(), name); }

    // A fresh program: the dialogs as created at start, nothing shown yet.
    void restart()
    {
        // The commands go first because they were built from the dialogs and the record; then the
        // dialogs, and the record last, when its replacement is assigned.
        m_commands.reset();
        m_info.reset();
        m_settings.reset();
        // The C locale and the fixed day make dates come out as in textD on any machine.
        m_record = std::make_unique<Record>(dir(), DateText(QLocale::c()), [] { return dayD; });
        // Built from the directory alone, this dialog is not tied to the open record. Tests about
        // the choice of versions swap it through useRecordBoundSettings().
        m_settings = std::make_unique<TOutSetForm>(dir(), *m_prompts);
        m_info = std::make_unique<TInputForm>(*m_record, *m_prompts);
        m_commands = std::make_unique<ReportCommands>(*m_record, *m_settings, *m_info, *m_prompts, nullptr);
        // Without a chooser the commands open the real save dialog, which would wait for an answer
        // nobody gives. This default fails the test instead and then answers as a cancelled dialog
        // does, so the command can return.
        m_commands->setFileChooser([](const QString &) -> std::optional<QString> {
            QTest::qFail("the save dialog was not expected", __FILE__, __LINE__);
            return std::nullopt;
        });
    }

    // Opens a dialog as the menu does and presses one of its buttons.
    void showAndPress(QDialog *dialog, const char *button)
    {
        dialog->show();
        // A QVERIFY that fails here leaves this helper but not the test that called it: the test
        // is marked as failed and runs on.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // click() runs the handler before it returns, so the next line can ask at once whether the
        // dialog has closed.
        control<QPushButton>(dialog, button)->click();
        QVERIFY(!dialog->isVisible());
    }

    void chooseFile(const QString &path)
    {
        // The name the command proposes is ignored. The path is captured by value because the
        // chooser is kept and called later, after the caller's string may be gone.
        m_commands->setFileChooser([path](const QString &) { return std::optional<QString>(path); });
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each row of a data-driven one, so
    // rows cannot see one another's files or edits.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Has to exist before restart(), which hands it to both dialogs and to the commands.
        m_prompts = std::make_unique<ScriptedPrompts>();
        restart();
    }
    void cleanup()
    {
        // A scripted answer that was not asked for means an expected question did not come up, so
        // leftovers fail the test even when its own checks passed.
        QVERIFY2(m_prompts->scriptUsedUp(), "answers left over");
        m_commands.reset();
        m_info.reset();
        m_settings.reset();
        m_record.reset();
    }

    // ---- the report text -------------------------------------------------

    void initialRecordGivesSixteenLines()
    {
        const Record record(dir(), DateText(QLocale::c()), [] { return dayD; });
        const QString report = BuildReport(record.Versions(), record.AppName(), OutputTemplates::defaults(),
                                           AppInformation{}, record.dateText());
        // Seven lines of front with its separator, six for the version with its separator and
        // three of end text make the sixteen.
        const QStringList expected{QStringLiteral("新規アプリケーション"),
                                   QStringLiteral("デバッグの記録"),
                                   QString(),
                                   QStringLiteral("開発者："),
                                   QString(),
                                   QString(),
                                   hyphens(),
                                   QStringLiteral("1.0.0.0 ") + textD,
                                   QString(),
                                   QStringLiteral("No.1 ") + textD,
                                   QStringLiteral("デバッグの内容を書いてください。"),
                                   QString(),
                                   hyphens(),
                                   QString(),
                                   QStringLiteral("以上"),
                                   QString()};
        QCOMPARE(expected.size(), 16);
        QCOMPARE(ReportFile::bytes(report, listed).value, cp932(lines(expected)));
        // The end template's own %N% ends the last visible line, and the break added after the end
        // text leaves one empty line behind it.
        QVERIFY(report.endsWith(QStringLiteral("以上\r\n\r\n")));
    }

    // The report shows the stored dates in the locale's short date.
    void reportShowsStoredDatesInTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("versionDate");
        QTest::addColumn<QString>("entryDate");
        // Years are expected in four digits in all rows, while order, separators and padding
        // follow the locale: 5 January 2026 is 1/5/2026 for en_US, but 05.01.2026 for de_DE.
        const struct
        {
            const char *locale, *version, *entry;
        } rows[] = {{"C", "2026/12/15", "2026/01/05"},
                    {"ja_JP", "2026/12/15", "2026/01/05"},
                    {"en_US", "12/15/2026", "1/5/2026"},
                    {"en_GB", "15/12/2026", "05/01/2026"},
                    {"de_DE", "15.12.2026", "05.01.2026"},
                    // Dates code page 932 cannot hold take the Japanese form.
                    {"ar_EG", "2026/12/15", "2026/01/05"},
                    {"fa_IR", "2026/12/15", "2026/01/05"}};
        for (const auto &r : rows)
            QTest::newRow(r.locale) << QString::fromLatin1(r.locale) << QString::fromLatin1(r.version)
                                    << QString::fromLatin1(r.entry);
    }
    void reportShowsStoredDatesInTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, versionDate);
        QFETCH(QString, entryDate);
        // The entry's date is stored without padding, as 2026/1/5, so the padded forms in the
        // table can come only from parsing the date and formatting it again. The 15 of the
        // version's date cannot be a month, so swapped fields would show.
        TestSupport::writeFile(m_dir->filePath(QStringLiteral("Diary.mod")),
                               "[version]\r\ncount=1\r\nname0=2.0.0.0\r\ndate0=2026/12/15\r\n"
                               "[debug]\r\ncount0=1\r\ntext0-0=t\r\ndate0-0=2026/1/5\r\n");
        Record record(dir(), DateText(QLocale(locale)), [] { return dayD; });
        QVERIFY(record.LoadRecord(QStringLiteral("Diary")));
        const QString report = BuildReport(record.Versions(), record.AppName(), OutputTemplates::defaults(),
                                           AppInformation{}, record.dateText());
        // The breaks on both sides make this a match of a whole line: a date with something extra
        // before or after it would not pass.
        QVERIFY2(report.contains(QStringLiteral("\r\n2.0.0.0 %1\r\n").arg(versionDate)), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("\r\nNo.1 %1\r\n").arg(entryDate)), qPrintable(report));
    }

    void layout_data()
    {
        // The expected column lists lines without their breaks; layout() adds those through
        // lines().
        QTest::addColumn<ReportCase>("input");
        QTest::addColumn<QStringList>("expected");
        const QDate d2(2005, 2, 14);
        const QString t2 = QStringLiteral("2005/02/14");
        const QStringList front = defaultFront();
        const QStringList end = defaultEnd();
        ReportCase c;

        c = {};
        c.versions = {
            version(QStringLiteral("1.0"), dayD, {{QStringLiteral("a"), dayD}, {QStringLiteral("b"), d2}})};
        // The entry separator "%N%" stands between the entries and not after the last. The one
        // empty line after "b" is the break that opens the version separator.
        QTest::newRow("two entries") << c
                                     << front +
                                            QStringList{QStringLiteral("1.0 ") + textD,
                                                        QString(),
                                                        QStringLiteral("No.1 ") + textD,
                                                        QStringLiteral("a"),
                                                        QString(),
                                                        QStringLiteral("No.2 ") + t2,
                                                        QStringLiteral("b"),
                                                        QString(),
                                                        hyphens()} +
                                            end;

        c = {};
        c.versions = {
            version(QStringLiteral("1.0"), dayD, {{QStringLiteral("a"), dayD}}),
            version(QStringLiteral("2.0"), d2, {{QStringLiteral("b"), d2}, {QStringLiteral("c"), d2}})};
        // Entry numbers start again at 1 in each version, and the version separator follows the
        // last version as well as the first.
        QTest::newRow("two versions") << c
                                      << front +
                                             QStringList{QStringLiteral("1.0 ") + textD,
                                                         QString(),
                                                         QStringLiteral("No.1 ") + textD,
                                                         QStringLiteral("a"),
                                                         QString(),
                                                         hyphens(),
                                                         QStringLiteral("2.0 ") + t2,
                                                         QString(),
                                                         QStringLiteral("No.1 ") + t2,
                                                         QStringLiteral("b"),
                                                         QString(),
                                                         QStringLiteral("No.2 ") + t2,
                                                         QStringLiteral("c"),
                                                         QString(),
                                                         hyphens()} +
                                             end;

        c = {};
        c.versions = {version(QStringLiteral("1.0"), dayD, {})};
        // Without entries two empty lines meet: the heading template ends its own line, the break
        // added after the heading gives the first, and the opening %N% of the separator gives the
        // second.
        QTest::newRow("version without entries")
            << c
            << front + QStringList{QStringLiteral("1.0 ") + textD, QString(), QString(), hyphens()} + end;

        c = {};
        // The separator after the front belongs to the front, not to a version, so it is there
        // even when no version follows.
        QTest::newRow("no versions") << c << front + end;

        c = {};
        c.versions = {
            version(QStringLiteral("1.0"), dayD, {{QString(), dayD}, {QStringLiteral("x\r\n"), dayD}})};
        // For the empty text, its own empty line is followed by that of the entry separator.
        // "x\r\n" keeps its break: that ends the line "x", the break added after the text gives
        // one empty line, and the version separator opens with another.
        QTest::newRow("empty text and text ending with a line break")
            << c
            << front +
                   QStringList{QStringLiteral("1.0 ") + textD,
                               QString(),
                               QStringLiteral("No.1 ") + textD,
                               QString(),
                               QString(),
                               QStringLiteral("No.2 ") + textD,
                               QStringLiteral("x"),
                               QString(),
                               QString(),
                               hyphens()} +
                   end;

        c = {};
        c.versions = {version(QStringLiteral("1.0"), dayD, {{QStringLiteral("first\r\nsecond"), dayD}})};
        // Nothing is inserted between the entry heading and the text. Without a final break in the
        // heading the text goes on in the same line, "No.1：first", while the break inside the text
        // stays.
        c.templates.debFont = QStringLiteral("No.%NUMBER%：");
        QTest::newRow("entry heading without a final line break")
            << c
            << front + QStringList{QStringLiteral("1.0 ") + textD, QString(), QStringLiteral("No.1：first"),
                                   QStringLiteral("second"),       QString(), hyphens()} +
                   end;

        c = {};
        c.versions = {
            version(QStringLiteral("1.0"), dayD, {{QStringLiteral("a"), dayD}, {QStringLiteral("b"), dayD}})};
        c.templates.verSepa.clear();
        c.templates.debSepa.clear();
        // What remains are the breaks the report adds by itself: one after the front, which still
        // leaves one empty line here, one after the version heading, and one after each entry, so
        // entries follow each other directly.
        QTest::newRow("empty separators") << c
                                          << QStringList{QStringLiteral("App"),
                                                         QStringLiteral("デバッグの記録"),
                                                         QString(),
                                                         QStringLiteral("開発者："),
                                                         QString(),
                                                         QStringLiteral("1.0 ") + textD,
                                                         QString(),
                                                         QStringLiteral("No.1 ") + textD,
                                                         QStringLiteral("a"),
                                                         QStringLiteral("No.2 ") + textD,
                                                         QStringLiteral("b")} +
                                                 end;

        c = {};
        c.versions = {version(QStringLiteral("1.0"), dayD, {{QStringLiteral("a"), dayD}})};
        // In the order before, after, version separator, entry separator, version heading, entry
        // heading.
        c.templates = {QStringLiteral("%appname% %creator%"),
                       QStringLiteral("%other1%"),
                       QStringLiteral("<%n%>"),
                       QString(),
                       QStringLiteral("%name% %date%"),
                       QStringLiteral("%number% %date% ")};
        c.info.creator = QStringLiteral("C");
        c.info.other1 = QStringLiteral("O");
        // Placeholders are matched with their case, so all of these stay as they are although the
        // information has values for them. The separator has no break of its own here and still
        // gets a line to itself, whereas the default one, which ends in %N%, is not followed by an
        // empty line.
        QTest::newRow("lower-case placeholders") << c << QStringList{QStringLiteral("%appname% %creator%"),
                                                                     QStringLiteral("<%n%>"),
                                                                     QStringLiteral("%name% %date%"),
                                                                     QStringLiteral("%number% %date% a"),
                                                                     QStringLiteral("<%n%>"),
                                                                     QStringLiteral("%other1%")};

        c = {};
        // The values contain placeholders themselves, which makes the order of replacement visible
        // in the result.
        c.versions = {version(QStringLiteral("v %DATE% %NUMBER%"), dayD,
                              {{QStringLiteral("t %DATE% %NAME% %N%"), d2}})};
        c.appName = QStringLiteral("%CREATOR%-%APPNAME%");
        c.info.creator = QStringLiteral("%INFO%");
        c.info.info = QStringLiteral("I");
        c.info.company = QStringLiteral("%CREATOR%");
        c.templates.before = QStringLiteral("%APPNAME% %COMPANY% %NAME%\r\n");
        c.templates.debFont = QStringLiteral("%DATE% %NUMBER%\r\n");
        // %APPNAME% gives "%CREATOR%-%APPNAME%", then %CREATOR% gives "%INFO%", then %INFO% gives
        // "I". %COMPANY% is filled in after %CREATOR%, so the "%CREATOR%" it brings stays, as does
        // the second %APPNAME%. In the heading the name goes in before the date, so the name's
        // %DATE% is replaced. The entry's text keeps its %DATE%, %NAME% and %N%.
        QTest::newRow("order of replacement") << c
                                              << QStringList{QStringLiteral("I-%APPNAME% %CREATOR% %NAME%"),
                                                             QString(),
                                                             QString(),
                                                             hyphens(),
                                                             QStringLiteral("v %1 %NUMBER% %1").arg(textD),
                                                             QString(),
                                                             t2 + QStringLiteral(" 1"),
                                                             QStringLiteral("t %DATE% %NAME% %N%"),
                                                             QString(),
                                                             hyphens()} +
                                                     end;

        c = {};
        c.appName = QStringLiteral("%CRE");
        c.info.creator = QStringLiteral("C");
        c.info.comment = QStringLiteral("%OTHER");
        c.info.other1 = QStringLiteral("O");
        // Replacement works on the text as it stands after earlier values went in: "%CRE" with
        // "ATOR%" becomes %CREATOR% and yields "C", and "%OTHER" with "1%" becomes %OTHER1% and
        // yields "O".
        c.templates.before = QStringLiteral("%APPNAME%ATOR% %COMMENT%1%");
        QTest::newRow("placeholder completed by a value")
            << c << QStringList{QStringLiteral("C O"), QString(), hyphens()} + end;

        c = {};
        c.versions = {
            version(QStringLiteral("1.0"), dayD, {{QStringLiteral("%COMMENT%|%OTHER2%%OTHER3%"), dayD}})};
        c.templates.before = QStringLiteral("%CREATOR%|%INFO%");
        c.info.creator = QStringLiteral("a\nb");
        c.info.info = QStringLiteral("c\rd");
        c.info.comment = QStringLiteral("e\r\n");
        c.info.other2 = QStringLiteral("f\r");
        c.info.other3 = QStringLiteral("\ng");
        // A lone LF or CR in a value becomes a full CR LF. This happens after the values have been
        // joined: "f\r" followed by "\ng" meets as one CR LF and gives a single break between "f"
        // and "g", not two.
        QTest::newRow("line breaks inside values") << c
                                                   << QStringList{QStringLiteral("a"),
                                                                  QStringLiteral("b|c"),
                                                                  QStringLiteral("d"),
                                                                  QString(),
                                                                  hyphens(),
                                                                  QStringLiteral("1.0 ") + textD,
                                                                  QString(),
                                                                  QStringLiteral("No.1 ") + textD,
                                                                  QStringLiteral("e"),
                                                                  QStringLiteral("|f"),
                                                                  QStringLiteral("g"),
                                                                  QString(),
                                                                  hyphens()} +
                                                          end;
    }
    void layout()
    {
        QFETCH(ReportCase, input);
        QFETCH(QStringList, expected);
        // The C locale matches the dates written into the expected lines. The comparison is on
        // text; the step to bytes has its own test below.
        const QString report =
            BuildReport(input.versions, input.appName, input.templates, input.info, DateText(QLocale::c()));
        QCOMPARE(report, lines(expected));
    }

    void reportBytes()
    {
        const ResultOf<QByteArray> held = ReportFile::bytes(QStringLiteral("表示\r\n"), listed);
        QVERIFY(held);
        // The second byte of the first character is 0x5C, the code of the backslash in ASCII. It
        // belongs to a two-byte character and has to reach the file untouched.
        QCOMPARE(held.value, QByteArray("\x95\x5c\x8e\xa6\r\n"));
        const ResultOf<QByteArray> refused = ReportFile::bytes(QStringLiteral("café ☃ é\r\n"), listed);
        QVERIFY(!refused);
        // Each character that does not fit is named once, in the order of first appearance: the
        // second "é" adds nothing. No part of the text is returned along with a refusal.
        QCOMPARE(refused.error, QStringLiteral("é☃"));
        QCOMPARE(refused.value, QByteArray());
    }

    // ---- output settings -------------------------------------------------

    void firstShowingWithoutFile()
    {
        m_settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_settings.get()));
        // templates() returns CR LF where the editor itself, checked on the next line, holds "\n".
        QCOMPARE(m_settings->templates(), OutputTemplates::defaults());
        QCOMPARE(memo("VerFont")->toPlainText(), QStringLiteral("%NAME% %DATE%\n"));
        QCOMPARE(control<QTabWidget>(m_settings.get(), "PageControl1")->currentIndex(), 0);
        QCOMPARE(m_settings->legend(), QString());
        control<QPushButton>(m_settings.get(), "CancelBtn")->click();
        // Showing the dialog and cancelling it must not leave a settings file behind. Other
        // behaviour depends on whether that file exists, such as whether edits survive the next
        // report.
        QVERIFY(!QFile::exists(settingsFile()));
    }

    void settingsDialogLayout()
    {
        QCOMPARE(m_settings->windowTitle(), QStringLiteral("出力設定"));
        // Equal minimum and maximum sizes make the dialog one that cannot be resized, which the
        // fixed positions checked below rely on.
        QCOMPARE(m_settings->minimumSize(), QSize(626, 519));
        QCOMPARE(m_settings->maximumSize(), QSize(626, 519));
        QVERIFY(control<QPushButton>(m_settings.get(), "OKBtn")->isDefault());
        QCOMPARE(control<QPushButton>(m_settings.get(), "CancelBtn")->text(), QStringLiteral("キャンセル"));
        auto *pages = control<QTabWidget>(m_settings.get(), "PageControl1");
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(0), QStringLiteral("全体"));
        QCOMPARE(pages->tabText(1), QStringLiteral("中心部"));
        QCOMPARE(pages->tabText(2), QStringLiteral("レポート"));
        for (const char *name : {"Before", "After", "VerFont", "DebFont"}) {
            QPlainTextEdit *m = memo(name);
            QCOMPARE(m->font().family(), QString::fromUtf16(UiSetup::kFixedFont));
            QCOMPARE(m->font().pointSize(), 9);
            QCOMPARE(m->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(m->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        }
        const QStringList captions{"本体の前部分",         "本体の後部分",   "バージョンごとの区切り",
                                   "デバッグごとの区切り", "バージョン書式", "個別の書式"};
        m_settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_settings.get()));
        for (int i = 0; i < captions.size(); ++i) {
            // The first two captions are on the first page and the other four on the second. A
            // page has to be the current one for its layout to have placed the widgets that are
            // measured here.
            pages->setCurrentIndex(i < 2 ? 0 : 1);
            auto *panel = control<QLabel>(m_settings.get(), qPrintable(QStringLiteral("Panel%1").arg(i + 1)));
            QCOMPARE(panel->text(), captions[i]);
            QCOMPARE(panel->height(), 17);
            QCOMPARE(panel->palette().color(QPalette::Window), QColor(Qt::green));
            // As wide as the editor below it.
            const QWidget *below = panel->parentWidget()
                                       ->layout()
                                       ->itemAt(panel->parentWidget()->layout()->indexOf(panel) + 1)
                                       ->widget();
            // The editor is found as the item after the label in the layout, so a widget put in
            // between would be measured in its place.
            QVERIFY(below);
            QCOMPARE(below->geometry().left(), panel->geometry().left());
            QCOMPARE(below->width(), panel->width());
            // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the first
            // row below it: label and editor touch without a gap.
            QCOMPARE(below->geometry().top(), panel->geometry().bottom() + 1);
        }
        // Closed without a check; the test stored nothing.
        m_settings->reject();
    }

    void enterConfirmsAndEscapeCancels_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("stored");
        QTest::newRow("settings: Enter") << "settings" << int(Qt::Key_Return) << true;
        QTest::newRow("settings: Escape") << "settings" << int(Qt::Key_Escape) << false;
        QTest::newRow("information: Enter") << "info" << int(Qt::Key_Return) << true;
        QTest::newRow("information: Escape") << "info" << int(Qt::Key_Escape) << false;
    }
    void enterConfirmsAndEscapeCancels()
    {
        QFETCH(QString, form);
        QFETCH(int, key);
        QFETCH(bool, stored);
        const bool settings = form == QLatin1String("settings");
        // The dialogs are two different classes, so one side is cast to the common base to give
        // the conditional a type.
        QDialog *dialog = settings ? static_cast<QDialog *>(m_settings.get()) : m_info.get();
        const QString file = settings ? settingsFile() : m_record->recordPath();
        dialog->show();
        // Focus and key handling need an active window, not just an exposed one.
        QApplication::setActiveWindow(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // VerSepa is on the second page, and a widget on a hidden page cannot take the focus.
        if (settings)
            control<QTabWidget>(dialog, "PageControl1")->setCurrentIndex(1);
        QLineEdit *target = settings ? edit("VerSepa") : field("Other2");
        target->setFocus();
        target->setText(QStringLiteral("typed"));
        // The key goes to the edit and not to a button, so the test shows that a one-line edit
        // passes Return and Escape on to its dialog.
        QTest::keyClick(target, Qt::Key(key));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), stored ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // After Escape the file does not exist. readFile then gives empty bytes, so the search
        // fails as expected. Both dialogs write "key=value" lines, so one pattern serves for both
        // files.
        QCOMPARE(TestSupport::readFile(file).contains("=typed\r\n"), stored);
    }

    // Templates or information that cannot be read make no report that
    // would pass for the real one, and leave the controls as they were.
    void unreadableFilesMakeNoReport_data()
    {
        QTest::addColumn<QString>("unreadable");
        QTest::newRow("the settings file") << "Quillbar.ini";
        QTest::newRow("the record file") << "Diary.mod";
    }
    void unreadableFilesMakeNoReport()
    {
        QFETCH(QString, unreadable);
        // Makes the record's file Diary.mod, the name used in the second row.
        m_record->setAppName(QStringLiteral("Diary"));
        memo("Before")->setPlainText(QStringLiteral("kept"));
        // A folder with the file's name exists but cannot be read as a file. Unlike permission
        // bits, this also works for a user whom those bits do not stop.
        QVERIFY(QDir(dir()).mkdir(unreadable));
        const QString message =
            QDir::toNativeSeparators(m_dir->filePath(unreadable)) + QStringLiteral(" を読み込めません");
        const QString target = m_dir->filePath(QStringLiteral("report.txt"));
        chooseFile(target);
        m_commands->OutputClick();
        // Exactly one message, naming the file that failed, even though a report draws on both
        // files.
        QCOMPARE(m_prompts->texts(QStringLiteral("error")), QStringList{message});
        QVERIFY(!QFile::exists(target));
        QCOMPARE(memo("Before")->toPlainText(), QStringLiteral("kept"));
        // FormShow() is what showing the dialog runs to reload its controls. Called directly, it
        // returns its result, which tells a file that cannot be read from one that does not exist;
        // a missing file counts as success elsewhere in these tests.
        const Result shown =
            unreadable == QLatin1String("Quillbar.ini") ? m_settings->FormShow() : m_info->FormShow();
        QCOMPARE(shown.kind, Result::Kind::cannotRead);
        m_prompts->clear();
    }

    void okStoresUnchangedDefaults()
    {
        showAndPress(m_settings.get(), "OKBtn");
        QCOMPARE(m_settings->result(), int(QDialog::Accepted));
        // OK writes all six templates even when nothing was edited, so from then on the file holds
        // the values and the program's defaults no longer decide them.
        QCOMPARE(TestSupport::readFile(settingsFile()), storedDefaults());

        restart();
        QVERIFY(m_settings->FormShow());
        QCOMPARE(m_settings->templates(), OutputTemplates::defaults());
        QVERIFY(m_prompts->shown().isEmpty());
    }

    void lineBreakMarkInEditors_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("reloaded");
        // In a multi-line editor a typed mark is ordinary text until it is stored. The file cannot
        // tell it from a real break, so after a reload "a%N%b" has become two lines.
        QTest::newRow("multi-line: mark") << "Before"
                                          << "a%N%b" << QByteArray("before=a%N%b") << "a\r\nb";
        QTest::newRow("multi-line: lower case") << "DebFont"
                                                << "a%n%b" << QByteArray("debfont=a%n%b") << "a%n%b";
        QTest::newRow("multi-line: line breaks")
            << "After"
            << "x\r\n\r\ny" << QByteArray("after=x%N%%N%y") << "x\r\n\r\ny";
        QTest::newRow("multi-line: no final break") << "VerFont"
                                                    << "%NAME%" << QByteArray("verfont=%NAME%") << "%NAME%";
        // The expected bytes include the end of the line here, since "before=" alone would also
        // match a key that still has a value.
        QTest::newRow("multi-line: emptied") << "Before"
                                             << "" << QByteArray("before=\r\n") << "";
        // The separators are edited on one line, where a break cannot be shown, so their marks
        // stay as text in the editor, in the file and after a reload.
        QTest::newRow("separator: mark stays") << "VerSepa"
                                               << "a%N%b" << QByteArray("versepa=a%N%b") << "a%N%b";
        QTest::newRow("separator: lower case") << "DebSepa"
                                               << "%n%" << QByteArray("debsepa=%n%") << "%n%";
        QTest::newRow("separator: emptied") << "DebSepa"
                                            << "" << QByteArray("debsepa=\r\n") << "";
    }
    void lineBreakMarkInEditors()
    {
        QFETCH(QString, editor);
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        QFETCH(QString, reloaded);
        const QByteArray name = editor.toLatin1();
        QWidget *w = m_settings->findChild<QWidget *>(editor);
        QVERIFY(w);
        m_settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_settings.get()));
        // The table writes breaks as CR LF to compare them with templates(); the editor is given
        // "\n", the form it holds itself.
        if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setPlainText(QString(typed).replace(crlf, QStringLiteral("\n")));
        else
            qobject_cast<QLineEdit *>(w)->setText(typed);
        control<QPushButton>(m_settings.get(), "OKBtn")->click();

        const QByteArray file = TestSupport::readFile(settingsFile());
        // The leading CR LF ties the key to the start of a line, so the match cannot fall inside
        // another key or value.
        QVERIFY2(file.contains("\r\n" + stored), file.constData());

        restart();
        QVERIFY(m_settings->FormShow());
        const OutputTemplates t = m_settings->templates();
        // Maps the object name of an editor to the template it edits, so one check serves all
        // rows.
        const QHash<QString, QString> byName{{"Before", t.before},   {"After", t.after},
                                             {"VerSepa", t.verSepa}, {"DebSepa", t.debSepa},
                                             {"VerFont", t.verFont}, {"DebFont", t.debFont}};
        QCOMPARE(byName.value(editor), reloaded);
        // The other templates are still their defaults, not emptied.
        QCOMPARE(t.before == OutputTemplates::defaults().before, editor != QLatin1String("Before"));
        // The two sides are equal when just the edited template has changed: for the row "Before"
        // this one must still be the default, for "DebFont" it must not be.
        QCOMPARE(t.debFont == OutputTemplates::defaults().debFont, editor != QLatin1String("DebFont"));
    }

    void cancelKeepsEditsUntilTheNextReload()
    {
        // No file yet: a report uses what the editors hold, cancelled or not.
        m_settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_settings.get()));
        memo("Before")->setPlainText(QStringLiteral("edited front"));
        control<QPushButton>(m_settings.get(), "CancelBtn")->click();
        QCOMPARE(m_settings->result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(settingsFile()));
        // The edited text has no final break; the one found here is added by the report after the
        // front.
        QVERIFY(m_commands->BuildReport().startsWith(QStringLiteral("edited front\r\n")));
        QCOMPARE(memo("Before")->toPlainText(), QStringLiteral("edited front"));

        // After a first OK the stored templates come back on every reload.
        showAndPress(m_settings.get(), "OKBtn");
        m_settings->show();
        memo("Before")->setPlainText(QStringLiteral("cancelled"));
        edit("VerSepa")->setText(QStringLiteral("cancelled"));
        control<QPushButton>(m_settings.get(), "CancelBtn")->click();
        QCOMPARE(memo("Before")->toPlainText(), QStringLiteral("cancelled"));
        // Now that a settings file exists, building the report reloads it into the controls, and
        // that is what throws the cancelled edits away.
        QVERIFY(m_commands->BuildReport().startsWith(QStringLiteral("edited front\r\n")));
        QCOMPARE(memo("Before")->toPlainText(), QStringLiteral("edited front"));
        QCOMPARE(edit("VerSepa")->text(), OutputTemplates::defaults().verSepa);
    }

    void reloadTakesStoredKeysAndKeepsMissingOnes()
    {
        // Section and key names are found whatever their case: "[Output]" and "BEFORE" serve for
        // output and before.
        TestSupport::writeFile(settingsFile(), "[Output]\r\nBEFORE=stored%N%front\r\nversepa=%N%**%N%\r\n");
        memo("After")->setPlainText(QStringLiteral("typed end"));
        QVERIFY(m_settings->FormShow());
        OutputTemplates expected = OutputTemplates::defaults();
        expected.before = QStringLiteral("stored\r\nfront");
        expected.verSepa = QStringLiteral("%N%**%N%");
        // The file has no "after" key, so the editor keeps what was typed. Other keys that are
        // missing leave the defaults, because those are what the editors were showing.
        expected.after = QStringLiteral("typed end");
        QCOMPARE(m_settings->templates(), expected);
    }

    void longTemplatesAreReadWhole()
    {
        const QString longLine = QString(1500, QChar(0x3042)); // 3000 bytes in code page 932
        // The break is stored as %N%, so in the file this template is one line of more than 3000
        // bytes.
        memo("Before")->setPlainText(longLine + QStringLiteral("\nend"));
        edit("DebSepa")->setText(longLine);
        // Called without showing the dialog. Showing it would reload the controls first; here they
        // hold just what the test has set.
        m_settings->OKBtnClick();
        restart();
        QVERIFY(m_settings->FormShow());
        QCOMPARE(m_settings->templates().before, longLine + QStringLiteral("\r\nend"));
        QCOMPARE(m_settings->templates().debSepa, longLine);
    }

    // Beyond the 32,767 characters a one-line edit takes by default.
    void longOneLineValuesSurviveALoadAndAnOk_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("VerSepa") << "settings"
                                 << "VerSepa" << QByteArray("versepa");
        QTest::newRow("DebSepa") << "settings"
                                 << "DebSepa" << QByteArray("debsepa");
        // Company is left out because it is not stored in the record file with these six; the
        // section on the company name below shows where it goes.
        for (const char *e : {"Creator", "Info", "Comment", "Other1", "Other2", "Other3"})
            QTest::newRow(e) << "info" << e << QByteArray(e).toLower();
    }
    void longOneLineValuesSurviveALoadAndAnOk()
    {
        QFETCH(QString, form);
        QFETCH(QString, editor);
        QFETCH(QByteArray, key);
        const bool settings = form == QLatin1String("settings");
        const QString path = settings ? settingsFile() : m_record->recordPath();
        const QByteArray section = settings ? "output" : "application";
        const QByteArray value(40000, 'v');
        // Written straight to the file, so that the value reaches the edit by loading and not by
        // typing.
        TestSupport::writeFile(path, "[" + section + "]\r\n" + key + "=" + value + "\r\n");

        QDialog *dialog = settings ? static_cast<QDialog *>(m_settings.get()) : m_info.get();
        // Showing the dialog loads the value and OK writes it back, so an edit that cut it would
        // shorten the file as well.
        showAndPress(dialog, "OKBtn");

        QCOMPARE(control<QLineEdit>(dialog, editor.toLatin1().constData())->text().size(), 40000);
        ProfileFile file(path);
        // Read back through a separate ProfileFile, independent of what the dialog still holds in
        // memory.
        QVERIFY(file.load());
        QCOMPARE(file.value(section, key, QByteArray()), value);
    }

    void legendFollowsTheFocus_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("legend");
        const QString frame =
            QStringLiteral("%APPNAME%アプリケーション名%CREATOR%開発者%COMPANY%会社名%INFO%説明"
                           "%COMMENT%コメント%OTHER1%その他１");
        // The second column is the page the editor is on, which has to be selected before the
        // editor can take the focus.
        QTest::newRow("Before") << "Before" << 0 << frame;
        QTest::newRow("After") << "After" << 0 << frame;
        QTest::newRow("VerSepa") << "VerSepa" << 1 << QStringLiteral("%N%改行");
        QTest::newRow("DebSepa") << "DebSepa" << 1 << QStringLiteral("%N%改行");
        QTest::newRow("VerFont") << "VerFont" << 1
                                 << QStringLiteral("%NAME%バージョン名%DATE%バージョン日付");
        QTest::newRow("DebFont") << "DebFont" << 1 << QStringLiteral("%NUMBER%番号%DATE%デバッグ日付");
    }
    void legendFollowsTheFocus()
    {
        QFETCH(QString, editor);
        QFETCH(int, page);
        QFETCH(QString, legend);
        m_settings->show();
        QApplication::setActiveWindow(m_settings.get());
        QVERIFY(QTest::qWaitForWindowActive(m_settings.get()));
        control<QTabWidget>(m_settings.get(), "PageControl1")->setCurrentIndex(page);
        auto *w = m_settings->findChild<QWidget *>(editor);
        w->setFocus();
        // Waits up to the macro's time limit, since the legend may follow the focus only after
        // events have been handled.
        QTRY_COMPARE(m_settings->legend(), legend);
        // The explanation belongs in the legend and is not repeated as a tool tip on the editor.
        QVERIFY(w->toolTip().isEmpty());

        // The legend outlives the showing.
        m_settings->reject();
        m_settings->show();
        QCOMPARE(m_settings->legend(), legend);
    }

    void failedStoreLeavesTheFileAsItWas()
    {
        const QByteArray before = "[output]\r\nbefore=old\r\n";
        TestSupport::writeFile(settingsFile(), before);
        QVERIFY(
            QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        showAndPress(m_settings.get(), "OKBtn");
        // A failed store is reported but does not hold the dialog open: it still closes as
        // accepted, and the edits stay in its controls.
        QCOMPARE(m_settings->result(), int(QDialog::Accepted));
        QCOMPARE(m_prompts->texts(QStringLiteral("error")),
                 QStringList{QStringLiteral("%1 に書き込めません").arg(nativePath(settingsFile()))});
        // Byte for byte the old content: the six templates must not have been written in part.
        QCOMPARE(TestSupport::readFile(settingsFile()), before);
    }

    // A file size limit stands in for a full disk.
    void storesOnAFullDiskLeaveTheFilesAsTheyWere_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("settings") << "settings";
        QTest::newRow("information") << "info";
    }
    void storesOnAFullDiskLeaveTheFilesAsTheyWere()
    {
#ifdef Q_OS_LINUX
        QFETCH(QString, form);
        const bool settings = form == QLatin1String("settings");
        const QString path = settings ? settingsFile() : m_record->recordPath();
        const QByteArray before = settings ? QByteArray("[output]\r\nbefore=old\r\n")
                                           : QByteArray("[application]\r\ncreator=old\r\n");
        TestSupport::writeFile(path, before);
        // Makes the information store longer than the limit set below; with short values the
        // section might fit and the write would succeed.
        field("Info")->setText(QString(200, QLatin1Char('i')));
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error, which is the case under test.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
        // without special rights.
        small.rlim_cur = 100;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The handlers are called without showing the dialogs, so the old file is not loaded first
        // and the controls keep the text meant to be too long.
        if (settings)
            m_settings->OKBtnClick();
        else
            m_info->OKBtnClick();
        // Lifted before the first check on the outcome: a QCOMPARE that fails returns at once and
        // would leave the limit in force for the tests that follow.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
        QCOMPARE(m_prompts->texts(QStringLiteral("error")),
                 QStringList{QStringLiteral("%1 に書き込めません").arg(nativePath(path))});
        QCOMPARE(TestSupport::readFile(path), before);
#else
        QSKIP("needs a file size limit");
#endif
    }

    void storeRefusesWhatTheFileCannotHold()
    {
        OutputTemplates t = OutputTemplates::defaults();
        t.after = QStringLiteral("é");
        ProfileFile file(settingsFile());
        // Loading succeeds although the file does not exist; a missing file is read as an empty
        // one.
        QVERIFY(file.load());
        QVERIFY(!OutputSettingsFile::store(file, t));
        // One template that cannot be encoded must stop the store before any key has been changed.
        // Otherwise a later save of the same object could write half a set.
        QVERIFY(!file.isModified());
    }

    // ---- application information -----------------------------------------

    void firstShowingWithoutRecordFile()
    {
        m_info->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_info.get()));
        // Company is among the values checked next: it starts empty because there is no settings
        // file yet either.
        QCOMPARE(m_info->size(), QSize(450, 375));
        const AppInformation i = m_info->information();
        for (const QString &value : {i.creator, i.info, i.comment, i.company, i.other1, i.other2, i.other3})
            QVERIFY(value.isEmpty());
        control<QPushButton>(m_info.get(), "CancelBtn")->click();
        QVERIFY(!QFile::exists(m_record->recordPath()));
    }

    void informationDialogLayout()
    {
        QCOMPARE(m_info->windowTitle(), QStringLiteral("アプリケーション情報"));
        QCOMPARE(m_info->minimumSize(), QSize(450, 375));
        QCOMPARE(m_info->maximumSize(), QSize(450, 375));
        QVERIFY(control<QPushButton>(m_info.get(), "OKBtn")->isDefault());
        const QStringList names{"Creator", "Info", "Comment", "Company", "Other1", "Other2", "Other3"};
        const QStringList labels{"開発者", "説明", "コメント", "会社名", "その他１", "その他２", "その他３"};
        for (int i = 0; i < names.size(); ++i) {
            QLineEdit *e = field(qPrintable(names[i]));
            QCOMPARE(e->width(), 393);
            // The edits stand at a fixed distance of 40 from the first: Company, at index 3, is
            // 120 below Creator.
            QCOMPARE(e->y(), field("Creator")->y() + 40 * i);
            QLabel *label = nullptr;
            // The label is found through its buddy, which also proves that the two are connected
            // and not just placed near each other.
            for (QLabel *l : m_info->findChildren<QLabel *>())
                if (l->buddy() == e)
                    label = l;
            QVERIFY(label);
            QCOMPARE(label->text(), labels[i]);
            // bottom() + 1 is the first row below the label, and three more rows stay free above
            // the edit.
            QCOMPARE(label->geometry().bottom() + 1 + 3, e->y());
        }
        // Tab runs through the edits from top to bottom, then OK, then Cancel.
        QStringList order;
        QWidget *w = field("Creator");
        // The focus chain is a ring, so the walk ends when it is back at its start. The test
        // stands at the end of the loop because the start itself has to be counted first.
        do {
            // The chain also contains widgets that Tab does not stop at; those are skipped.
            if (w->focusPolicy() & Qt::TabFocus)
                order << w->objectName();
            w = w->nextInFocusChain();
        } while (w != field("Creator"));
        QCOMPARE(order, names + QStringList({"OKBtn", "CancelBtn"}));
    }

    void okWritesOnlyTheSixStoredFields()
    {
        m_info->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_info.get()));
        const QStringList names{"Creator", "Info", "Comment", "Company", "Other1", "Other2", "Other3"};
        // Fills all seven fields, so that the absence of Company from the record file is a result
        // and not an empty value.
        for (const QString &n : names)
            m_info->findChild<QLineEdit *>(n)->setText(QStringLiteral("値 ") + n);
        control<QPushButton>(m_info.get(), "OKBtn")->click();
        QCOMPARE(m_info->result(), int(QDialog::Accepted));

        // The record was never saved: the file holds the section alone.
        QCOMPARE(TestSupport::readFile(m_record->recordPath()),
                 cp932(QStringLiteral(
                     "[application]\r\ncreator=値 Creator\r\ninfo=値 Info\r\ncomment=値 Comment\r\n"
                     "other1=値 Other1\r\nother2=値 Other2\r\nother3=値 Other3\r\n")));
        // A save of the record keeps the section.
        QVERIFY(m_record->SaveRecord());
        QVERIFY(TestSupport::readFile(m_record->recordPath())
                    .contains(cp932(QStringLiteral("\r\nother3=値 Other3\r\n"))));

        restart();
        // After the restart the fields are empty until FormShow() reads the record file, so these
        // values have been through the file.
        QVERIFY(m_info->FormShow());
        QCOMPARE(field("Creator")->text(), QStringLiteral("値 Creator"));
        QCOMPARE(field("Other3")->text(), QStringLiteral("値 Other3"));
        // Kept for the next run in the settings file, never in the record.
        QCOMPARE(field("Company")->text(), QStringLiteral("値 Company"));
    }

    void cancelKeepsCompanyButNotStoredEdits()
    {
        // Gives the record a stored creator, so a reload has something to put back over the
        // cancelled text.
        TestSupport::writeFile(m_record->recordPath(),
                               cp932(QStringLiteral("[application]\r\ncreator=stored\r\n")));
        m_info->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_info.get()));
        field("Creator")->setText(QStringLiteral("cancelled"));
        field("Company")->setText(QStringLiteral("株式会社テスト"));
        control<QPushButton>(m_info.get(), "CancelBtn")->click();
        QCOMPARE(m_info->result(), int(QDialog::Rejected));

        memo("Before")->setPlainText(QStringLiteral("%CREATOR%/%COMPANY%\n"));
        // Building the report reloads the record's information: the creator is the stored one
        // again, while the company comes from what was typed before Cancel.
        QVERIFY(m_commands->BuildReport().startsWith(QStringLiteral("stored/株式会社テスト\r\n")));
        QCOMPARE(field("Creator")->text(), QStringLiteral("stored"));
        m_info->show();
        QCOMPARE(field("Company")->text(), QStringLiteral("株式会社テスト"));
        m_info->reject();
    }

    void informationFollowsTheOpenApplication()
    {
        TestSupport::writeFile(m_dir->filePath(QStringLiteral("Other.mod")),
                               cp932(QStringLiteral("[application]\r\ncreator=他の開発者\r\nother1=x\r\n")));
        field("Company")->setText(QStringLiteral("会社"));
        QVERIFY(m_info->FormShow());
        // No file exists yet for the name the new record starts with, so the fields read from it
        // are empty and the load still succeeds.
        QCOMPARE(field("Creator")->text(), QString());

        // The name decides which record file is read, here Other.mod. No record is loaded; the
        // information follows the name alone.
        m_record->setAppName(QStringLiteral("Other"));
        QVERIFY(m_info->FormShow());
        QCOMPARE(field("Creator")->text(), QStringLiteral("他の開発者"));
        QCOMPARE(field("Other1")->text(), QStringLiteral("x"));
        QCOMPARE(field("Company")->text(), QStringLiteral("会社"));

        // A name without a file shows empty fields again.
        m_record->setAppName(QStringLiteral("Renamed"));
        QVERIFY(m_info->FormShow());
        QCOMPARE(field("Creator")->text(), QString());
        QCOMPARE(field("Company")->text(), QStringLiteral("会社"));
        field("Info")->setText(QStringLiteral("新しい名前"));
        // OK writes to the file of the current name and creates it. Other.mod, whose fields were
        // shown before, must not receive the new text.
        m_info->OKBtnClick();
        QVERIFY(TestSupport::readFile(m_dir->filePath(QStringLiteral("Renamed.mod")))
                    .contains(cp932(QStringLiteral("info=新しい名前"))));
        QVERIFY(!TestSupport::readFile(m_dir->filePath(QStringLiteral("Other.mod"))).contains("info="));
    }

    void longInformationIsReadWhole()
    {
        const QString value = QString(1200, QChar(0x6F22)); // 2400 bytes
        // Set and stored without showing the dialog, so no reload comes in between.
        field("Comment")->setText(value);
        m_info->OKBtnClick();
        restart();
        QVERIFY(m_info->FormShow());
        QCOMPARE(field("Comment")->text(), value);
    }

    void failedInformationStoreLeavesTheFileAsItWas()
    {
        // A file without the application section: a store that got partway would add one and show
        // up in the comparison at the end.
        const QByteArray before = "[version]\r\ncount=1\r\n";
        TestSupport::writeFile(m_record->recordPath(), before);
        QVERIFY(QFile::setPermissions(m_record->recordPath(), QFile::ReadOwner | QFile::ReadGroup));
        m_info->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_info.get()));
        field("Creator")->setText(QStringLiteral("a"));
        control<QPushButton>(m_info.get(), "OKBtn")->click();
        // As with the settings, a failed store gives a message and does not keep the dialog open.
        QVERIFY(!m_info->isVisible());
        QCOMPARE(m_prompts->texts(QStringLiteral("error")),
                 QStringList{QStringLiteral("%1 に書き込めません").arg(nativePath(m_record->recordPath()))});
        QCOMPARE(TestSupport::readFile(m_record->recordPath()), before);
    }

    // ---- input the files cannot hold ---------------------------------------

    void editorsRefuseCharactersTheFileCannotHold_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("editor");
        for (const char *e : {"Before", "After", "VerFont", "DebFont", "VerSepa", "DebSepa"})
            QTest::newRow(e) << "settings" << e;
        // Company is checked as well: it goes to the settings file, which is written in the same
        // code page.
        for (const char *e : {"Creator", "Info", "Comment", "Company", "Other1", "Other2", "Other3"})
            QTest::newRow(e) << "info" << e;
    }
    void editorsRefuseCharactersTheFileCannotHold()
    {
        QFETCH(QString, form);
        QFETCH(QString, editor);
        QDialog *dialog =
            form == QLatin1String("settings") ? static_cast<QDialog *>(m_settings.get()) : m_info.get();
        QWidget *w = dialog->findChild<QWidget *>(editor);
        QVERIFY(w);
        // The two kinds of editor share no method that returns the text, so the test asks for the
        // type on each read.
        auto text = [w] {
            if (auto *m = qobject_cast<QPlainTextEdit *>(w))
                return m->toPlainText();
            return qobject_cast<QLineEdit *>(w)->text();
        };
        if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->clear();
        else
            qobject_cast<QLineEdit *>(w)->clear();
        // Removes a tool tip left by an earlier row, which would otherwise satisfy the check at
        // the end.
        QToolTip::hideText();

        // Typed as an input method commits it.
        for (const QString &s : {QStringLiteral("日本"), QStringLiteral("é"), QStringLiteral("語")}) {
            // Each event commits one string. The "é" is refused on its own, and the text before
            // and after it still goes in, giving 日本語.
            QInputMethodEvent commit;
            commit.setCommitString(s);
            QApplication::sendEvent(w, &commit);
        }
        QCOMPARE(text(), QStringLiteral("日本語"));
        // The refusal is shown to the user as a tool tip; dropping the character without a word
        // would not pass.
        QVERIFY(QToolTip::text().contains(QStringLiteral("入力できません")));
    }

    // ---- the commands ------------------------------------------------------

    void outputWritesTheReportAndRemembersTheName()
    {
        const QString target = m_dir->filePath(QStringLiteral("report.txt"));
        QStringList proposals;
        // Takes part in both outputs below, noting the name each proposes and answering with the
        // same file.
        m_commands->setFileChooser([&](const QString &proposed) {
            proposals << proposed;
            return std::optional<QString>(target);
        });
        m_commands->OutputClick();
        const QByteArray first = TestSupport::readFile(target);
        // BuildReport() runs again here; with the same files and controls it has to give the same
        // text.
        QCOMPARE(first, cp932(m_commands->BuildReport()));
        QVERIFY(first.startsWith(cp932(QStringLiteral("新規アプリケーション\r\n"))));
        QVERIFY(first.endsWith(cp932(QStringLiteral("以上\r\n\r\n"))));
        // Compares the number of LF with the number of CR LF to prove that no bare LF is left, and
        // looks for a doubled CR, the trace of a break converted twice. 16 is the number of lines
        // a new record's report has.
        QVERIFY(!first.contains("\r\r") && first.count('\n') == first.count("\r\n") &&
                first.count('\n') == 16);

        // A second output replaces the file, proposing the name chosen last.
        TestSupport::writeFile(target, QByteArray(5000, 'x'));
        // The file now holds 5000 bytes, more than the report needs, so a write over the old
        // content that did not shorten the file would leave some of them at the end.
        m_commands->OutputClick();
        QCOMPARE(TestSupport::readFile(target), first);
        // Before the first output there is no name to offer, so the first proposal is empty.
        QCOMPARE(proposals, (QStringList{QString(), target}));
        QCOMPARE(m_commands->lastFileName(), target);
        QVERIFY(m_prompts->shown().isEmpty());
    }

private:
    // The real save dialog, answered as a user answers it.
    struct SaveDialogSeen
    {
        // Stays false if no active file dialog came up. The other members then hold only their
        // defaults, so tests check this one first.
        bool shown = false;
        QString objectName;
        bool nonNative = false;
        bool save = false;
        bool asksBeforeOverwrite = false;
        bool ownedByTheWindow = false;
        QString suffix;
        QStringList filters;
        QString selectedFilter;
        QString directory;
        QString offeredName;
        QStringList questions;
        // Whether the save dialog was still there after the question about overwriting was
        // answered with No.
        bool openAfterNo = false;
    };

    // Once the next modal box is up, records its text and clicks a button.
    static void answerNextQuestion(QMessageBox::StandardButton answer, QStringList *texts)
    {
        // Has to be called before the key press that opens the box. The box runs an event loop of
        // its own and blocks the caller, and this timer fires inside that loop.
        QTimer::singleShot(0, [answer, texts] {
            QMessageBox *box = nullptr;
            // Polls for up to two seconds, since the box may not be up when the timer fires. If
            // none comes, nothing is recorded and the test fails on the number of questions.
            if (!QTest::qWaitFor(
                    [&box] { return (box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())); },
                    2000))
                return;
            *texts << box->text();
            box->button(answer)->click();
        });
    }

    // typed: what goes into the name field (nothing: the name offered);
    // overwrite: a question is expected, answered No first, then Yes.
    SaveDialogSeen runSaveDialog(const QString &typed, bool overwrite, bool escape = false)
    {
        // Filled in by the timer function below while OutputClick() is still running, so it may be
        // captured by reference.
        SaveDialogSeen seen;
        // Queued before OutputClick() because that call does not return until the dialog has
        // closed; the function runs inside the dialog's event loop.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !QTest::qWaitForWindowActive(dialog))
                return;
            seen.shown = true;
            seen.objectName = dialog->objectName();
            // The name field is looked up below as a child widget, which works with Qt's own
            // dialog but not with one drawn by the system.
            seen.nonNative = dialog->testOption(QFileDialog::DontUseNativeDialog);
            seen.save = dialog->acceptMode() == QFileDialog::AcceptSave;
            seen.asksBeforeOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            seen.ownedByTheWindow = dialog->parentWidget() && dialog->parentWidget()->objectName() == "owner";
            seen.suffix = dialog->defaultSuffix();
            seen.filters = dialog->nameFilters();
            seen.selectedFilter = dialog->selectedNameFilter();
            seen.directory = dialog->directory().absolutePath();
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // Read before anything is typed, so it is the name the program offered.
            seen.offeredName = name->text();
            if (escape) {
                QTest::keyClick(name, Qt::Key_Escape);
                return;
            }
            if (!typed.isEmpty()) {
                // Selects the offered name so that the typing replaces it instead of adding to it.
                name->selectAll();
                QTest::keyClicks(name, typed);
            }
            if (overwrite) {
                // Each answer is queued before the Return that raises its question. After No the
                // dialog should still be open, and the second Return below raises the question
                // again for the Yes.
                answerNextQuestion(QMessageBox::No, &seen.questions);
                QTest::keyClick(name, Qt::Key_Return);
                seen.openAfterNo = dialog->isVisible();
                answerNextQuestion(QMessageBox::Yes, &seen.questions);
            }
            QTest::keyClick(name, Qt::Key_Return);
            // Still open here means the name was not accepted. Closing the dialog lets
            // OutputClick() return, so the test fails on its checks instead of hanging.
            if (dialog->isVisible())
                dialog->reject();
        });
        m_commands->OutputClick();
        return seen;
    }

private Q_SLOTS:
    void saveDialogAsTheUserMeetsIt()
    {
        QWidget owner;
        owner.setObjectName(QStringLiteral("owner"));
        // New commands without a chooser, so the real dialog is used, and with an owner window
        // whose object name lets the test recognise the dialog's parent.
        m_commands = std::make_unique<ReportCommands>(*m_record, *m_settings, *m_info, *m_prompts, &owner);
        const QString target = m_dir->filePath(QStringLiteral("report.txt"));

        // First output: nothing offered; the name typed gets ".txt".
        const SaveDialogSeen first = runSaveDialog(m_dir->filePath(QStringLiteral("report")), false);
        QVERIFY(first.shown);
        QCOMPARE(first.objectName, QStringLiteral("Save"));
        QVERIFY(first.nonNative);
        QVERIFY(first.save);
        QVERIFY(first.asksBeforeOverwrite);
        QVERIFY(first.ownedByTheWindow);
        QCOMPARE(first.suffix, QStringLiteral("txt"));
        QCOMPARE(first.filters, (QStringList{"テキストファイル(*.txt)", "全てのファイル(*.*)"}));
        QCOMPARE(first.selectedFilter, QStringLiteral("テキストファイル(*.txt)"));
        QCOMPARE(first.offeredName, QString());
        QVERIFY(first.questions.isEmpty());
        const QByteArray report = TestSupport::readFile(target);
        // The dialog was given a name without an ending, so finding the report at "report.txt"
        // proves that the suffix was added.
        QCOMPARE(report, cp932(m_commands->BuildReport()));
        QCOMPARE(m_commands->lastFileName(), target);

        // Second output: the file chosen last is offered; taking it asks
        // first, No goes back to the dialog, Yes replaces the file.
        TestSupport::writeFile(target, "old");
        // The empty first argument leaves the offered name alone, so Return takes the file chosen
        // last.
        const SaveDialogSeen second = runSaveDialog(QString(), true);
        QVERIFY(second.shown);
        // The name field holds just the file name; its folder shows in the dialog's directory,
        // checked next.
        QCOMPARE(second.offeredName, QStringLiteral("report.txt"));
        QCOMPARE(second.directory, QDir(m_dir->path()).absolutePath());
        QCOMPARE(second.questions.size(), 2);
        QVERIFY2(second.questions[0].contains(QStringLiteral("report.txt")), qPrintable(second.questions[0]));
        QVERIFY(second.openAfterNo);
        QCOMPARE(TestSupport::readFile(target), report);

        // Escape: no file, nothing written.
        TestSupport::writeFile(target, "old");
        const SaveDialogSeen third = runSaveDialog(QString(), false, true);
        QVERIFY(third.shown);
        QCOMPARE(TestSupport::readFile(target), QByteArray("old"));
        QVERIFY(m_prompts->shown().isEmpty());
    }

    void cancelledOutputBuildsNothing()
    {
        // Stores the settings first. With a file in place any reload would replace the edit made
        // on the next line, so the edit works as a detector.
        showAndPress(m_settings.get(), "OKBtn");
        memo("Before")->setPlainText(QStringLiteral("unsaved"));
        m_commands->setFileChooser([](const QString &) { return std::optional<QString>(); });
        m_commands->OutputClick();
        // No reload ran: the unsaved edit is still there.
        QCOMPARE(memo("Before")->toPlainText(), QStringLiteral("unsaved"));
        QCOMPARE(m_commands->lastFileName(), QString());
        // No report and no temporary file may be left, only the settings file that OK has written.
        QCOMPARE(QDir(dir()).entryList(QDir::Files), QStringList{QStringLiteral("Quillbar.ini")});
    }

    void outputThatCannotCreateTheFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << QStringLiteral("no such folder/report.txt");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("read-only file") << QStringLiteral("locked.txt");
    }
    void outputThatCannotCreateTheFile()
    {
        QFETCH(QString, target);
        const QString path = m_dir->filePath(target);
        QVERIFY(QDir(dir()).mkdir(QStringLiteral("folder")));
        // All three obstacles are set up for every row; the row's target decides which of them the
        // output runs into.
        TestSupport::writeFile(m_dir->filePath(QStringLiteral("locked.txt")), "old");
        QVERIFY(QFile::setPermissions(m_dir->filePath(QStringLiteral("locked.txt")), QFile::ReadOwner));
        chooseFile(path);
        m_commands->OutputClick();
        QCOMPARE(m_prompts->texts(QStringLiteral("error")),
                 QStringList{QStringLiteral("ファイル %1 を作成できません").arg(nativePath(path))});
        // Checked in all rows, though it matters most for the last, where the read-only file
        // itself is the target.
        QCOMPARE(TestSupport::readFile(m_dir->filePath(QStringLiteral("locked.txt"))), QByteArray("old"));
    }

    void failedWriteKeepsTheOldFile()
    {
#ifdef Q_OS_LINUX
        const QString path = m_dir->filePath(QStringLiteral("report.txt"));
        TestSupport::writeFile(path, "previous report");
        // The target already exists and can be written, so opening it is not what fails here.
        chooseFile(path);
        // A file size limit stands in for a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // The report of a new record takes 183 bytes in code page 932, so a limit of 100 stops it
        // partway.
        small.rlim_cur = 100;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        m_commands->OutputClick();
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
        // Another message than for a file that cannot be created: this failure comes while
        // writing.
        QCOMPARE(m_prompts->texts(QStringLiteral("error")),
                 QStringList{QStringLiteral("ストリームへの書き込みエラー")});
        QCOMPARE(TestSupport::readFile(path), QByteArray("previous report"));
#else
        QSKIP("needs a file size limit");
#endif
    }

    void outputRefusesCharactersTheFileCannotHold()
    {
        const QString path = m_dir->filePath(QStringLiteral("report.txt"));
        // Replaces the text of the first entry of the first version; both indexes count from 0.
        m_record->SetDebugText(0, 0, QStringLiteral("naïve ☃"));
        chooseFile(path);
        m_commands->OutputClick();
        QVERIFY(!QFile::exists(path));
        const QStringList errors = m_prompts->texts(QStringLiteral("error"));
        // One message for the whole report, not one for each character. It begins like the message
        // for a file that cannot be created, then lists the characters once each in their order,
        // "ï☃".
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].startsWith(QStringLiteral("ファイル %1 を作成できません").arg(nativePath(path))));
        QVERIFY(errors[0].contains(QStringLiteral("「ï☃」")));
    }

    void previewShowsTheReport()
    {
        TestSupport::writeFile(settingsFile(),
                               cp932(QStringLiteral("[output]\r\nbefore=%APPNAME%：%CREATOR%\r\n")));
        TestSupport::writeFile(m_record->recordPath(),
                               cp932(QStringLiteral("[application]\r\ncreator=開発者A\r\n")));
        m_commands->TrialOutputClick();
        // The preview shows the same text an output would write, as one notice, with no file
        // chosen.
        QCOMPARE(m_prompts->texts(QStringLiteral("notice")), QStringList{m_commands->BuildReport()});
        // The file has no separator key, so the default separator stays in use: the first break is
        // the one added after the front, the second opens the separator.
        QVERIFY(m_prompts->texts(QStringLiteral("notice"))[0].startsWith(
            QStringLiteral("新規アプリケーション：開発者A\r\n\r\n")));
        // The two files the test wrote are still the only ones; the preview adds none.
        QVERIFY(QDir(dir()).entryList(QDir::Files).size() == 2);
    }

    // The same program directory as the command-line tool's test.
    void outputOfTheFixtureDirectory()
    {
        for (const char *name : {"Diary.mod", "Quillbar.ini"})
            QVERIFY(QFile::copy(TestSupport::dataDir() + QStringLiteral("/report/") + QLatin1String(name),
                                m_dir->filePath(QLatin1String(name))));
        // Loading by name makes Diary the open record, so its information is read from Diary.mod
        // too.
        QVERIFY(m_record->LoadRecord(QStringLiteral("Diary")));
        const QString path = m_dir->filePath(QStringLiteral("out.txt"));
        chooseFile(path);
        m_commands->OutputClick();
        // Compared as bytes, so encoding and line ends have to match the stored result as well as
        // the text.
        QCOMPARE(TestSupport::readFile(path),
                 TestSupport::readFile(TestSupport::dataDir() + QStringLiteral("/report/expected.txt")));
    }

    // ---- the report's choices ----------------------------------------------

private:
    // The program's own dialog, which lists the open record's versions.
    void useRecordBoundSettings()
    {
        // The commands were built from the old dialog, so they go before it is replaced and are
        // made again afterwards. restart() brings back the dialog that is built from the
        // directory, so this has to be called again after it.
        m_commands.reset();
        m_settings = std::make_unique<TOutSetForm>(*m_record, *m_prompts);
        m_commands = std::make_unique<ReportCommands>(*m_record, *m_settings, *m_info, *m_prompts, nullptr);
    }

    // Two versions, the first with entries dated out of order.
    void writeTwoVersions()
    {
        // The three entries of version 1.0 are dated the 16th, 14th and 16th. Sorting has to move
        // the second one, and the equal dates show whether entries of the same day keep their
        // order.
        TestSupport::writeFile(
            m_record->recordPath(QStringLiteral("Diary")),
            cp932(QStringLiteral("[version]\r\ncount=2\r\nname0=1.0\r\ndate0=2026/12/01\r\n"
                                 "name1=1.1\r\ndate1=2026/12/20\r\n[debug]\r\ncount0=3\r\n"
                                 "count1=1\r\ntext0-0=一\r\ndate0-0=2026/12/16\r\n"
                                 "text0-1=二\r\ndate0-1=2026/12/14\r\ntext0-2=三\r\n"
                                 "date0-2=2026/12/16\r\ntext1-0=四\r\ndate1-0=2026/12/20\r\n")));
        QVERIFY(m_record->LoadRecord(QStringLiteral("Diary")));
        // Short templates with empty separators, so each entry comes out as one line, such as
        // "1:一", and each version as "[1.0]".
        TestSupport::writeFile(settingsFile(),
                               cp932(QStringLiteral("[output]\r\nbefore=%APPNAME%\r\nafter=end\r\n"
                                                    "versepa=\r\ndebsepa=\r\nverfont=[%NAME%]\r\n"
                                                    "debfont=%NUMBER%:\r\n")));
    }

    // Radio buttons are the most frequent case on this page and need no template argument; other
    // controls name their type.
    template <typename W = QRadioButton> W *page(const char *name)
    {
        return control<W>(m_settings.get(), name);
    }

private Q_SLOTS:
    void reportPageKeepsTheChoices()
    {
        writeTwoVersions();
        useRecordBoundSettings();
        // Kept to prove that storing the choices leaves the bytes of the templates as they were.
        const QByteArray templatesBefore = TestSupport::readFile(settingsFile());
        m_settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_settings.get()));
        // The defaults, and the open record's versions to choose from.
        ReportChoices defaults;
        // With nothing stored, the first version of the open record is preselected in all three
        // lists, although the scope is still the whole record.
        defaults.version = defaults.from = defaults.to = QStringLiteral("1.0");
        QCOMPARE(m_settings->choices(), defaults);
        QVERIFY(page("ScopeWhole")->isChecked());
        QVERIFY(page("EncodingCp932")->isChecked());
        // The byte order mark can be chosen only with UTF-8, so it is disabled until that encoding
        // is picked.
        QVERIFY(!page<QCheckBox>("Bom")->isEnabled());
        QCOMPARE(page<QComboBox>("ScopeVersion")->count(), 2);
        QCOMPARE(page<QComboBox>("ScopeTo")->itemText(1), QStringLiteral("1.1"));

        page("ScopeDates")->click();
        // Ticking this comes before setting the date it belongs to. The tick for the end date is
        // left off, so the expected "until" stays an empty date.
        page<QCheckBox>("ScopeSinceOn")->click();
        page<QDateEdit>("ScopeSince")->setDate(QDate(2026, 12, 14));
        page("OrderDateDesc")->click();
        page("EncodingUtf8")->click();
        QVERIFY(page<QCheckBox>("Bom")->isEnabled());
        // The click works only because UTF-8 was chosen first: click() on a disabled button does
        // nothing.
        page<QCheckBox>("Bom")->click();
        control<QPushButton>(m_settings.get(), "OKBtn")->click();

        ReportChoices expected;
        expected.scope = ReportChoices::Scope::Dates;
        expected.version = expected.from = expected.to = QStringLiteral("1.0");
        expected.since = QDate(2026, 12, 14);
        expected.order = ReportChoices::Order::DateDescending;
        expected.encoding = ReportChoices::Encoding::Utf8;
        // No control for the line end was clicked; with UTF-8 chosen, LF is what is expected here.
        expected.crlf = false;
        expected.bom = true;
        QCOMPARE(m_settings->choices(), expected);
        // The templates' lines as they were, the choices in a section after them.
        const QByteArray stored = TestSupport::readFile(settingsFile());
        QVERIFY2(stored.startsWith(templatesBefore + "[report]\r\nscope=dates\r\n"), stored.constData());

        restart();
        useRecordBoundSettings();
        // The new dialog shows the stored choices once FormShow() has read the file, so the
        // comparison covers both writing and reading.
        QVERIFY(m_settings->FormShow());
        QCOMPARE(m_settings->choices(), expected);
        QVERIFY(!page<QDateEdit>("ScopeUntil")->isEnabled());
    }

    // The keyboard alone reaches the page and its choices.
    void reportPageByKeyboard()
    {
        m_settings->show();
        QApplication::setActiveWindow(m_settings.get());
        QVERIFY(QTest::qWaitForWindowActive(m_settings.get()));
        auto *pages = control<QTabWidget>(m_settings.get(), "PageControl1");
        // Each Ctrl+Tab goes to the widget that has the focus at that moment, since the focus may
        // move when the page changes. Two presses lead from page 0 to page 2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 2);
        // The order matters: Bom is disabled until EncodingUtf8 is checked, and a disabled button
        // does not react to its mnemonic.
        for (const char *name : {"ScopeOneVersion", "OrderDateDesc", "EncodingUtf8", "Bom"}) {
            auto *button = m_settings->findChild<QAbstractButton *>(QLatin1String(name));
            // The letter after "&" in the caption is the mnemonic. Taking it from the caption
            // keeps the test valid when a letter changes, as long as there is one.
            const qsizetype amp = button->text().indexOf(QLatin1Char('&'));
            QVERIFY2(amp >= 0, name);
            QTest::keyClick(QApplication::focusWidget(), button->text().at(amp + 1).toLatin1(),
                            Qt::AltModifier);
            // A mnemonic clicks the button a moment later, as a user sees it pressed.
            QTRY_VERIFY2(button->isChecked(), name);
        }
        // Return reaches the OK button, the dialog's default, from whatever control has the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!m_settings->isVisible());
        QCOMPARE(m_settings->result(), int(QDialog::Accepted));
        const ReportChoices c = m_settings->storedChoices();
        QCOMPARE(c.scope, ReportChoices::Scope::Version);
        QCOMPARE(c.order, ReportChoices::Order::DateDescending);
        QCOMPARE(c.encoding, ReportChoices::Encoding::Utf8);
        QVERIFY(c.bom);
    }

    // A version chosen that the open record lacks stays chosen.
    void storedVersionMissingFromTheRecordStaysChosen()
    {
        useRecordBoundSettings();
        TestSupport::writeFile(settingsFile(), "[report]\r\nscope=version\r\nversion=9.9\r\n");
        QVERIFY(m_settings->FormShow());
        QCOMPARE(page<QComboBox>("ScopeVersion")->currentText(), QStringLiteral("9.9"));
        // The record's own version is still the first in the list; the missing one is shown in
        // addition to it.
        QCOMPARE(page<QComboBox>("ScopeVersion")->itemText(0), QStringLiteral("1.0.0.0"));
        m_settings->OKBtnClick();
        ProfileFile file(settingsFile());
        QVERIFY(file.load());
        // OK without any change writes 9.9 back. Falling back to a version that exists would
        // change the user's choice without a word.
        QCOMPARE(file.text(QStringLiteral("report"), QStringLiteral("version"), QString()),
                 QStringLiteral("9.9"));
    }

    void commandsUseTheChoices_data()
    {
        QTest::addColumn<QByteArray>("choices");
        QTest::addColumn<QStringList>("report");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        // Newest first puts the two entries of the 16th before that of the 14th: 1, 3, 2. Entries
        // of one day keep their order, and the numbers are those from the record, not counted
        // anew.
        QTest::newRow("one version, newest first, UTF-8 with LF and a BOM")
            << QByteArray("scope=version\r\nversion=1.0\r\norder=date-desc\r\nencoding=utf-8\r\nlineend="
                          "lf\r\nbom=1\r\n")
            << QStringList{"Diary", "[1.0]", "1:一", "3:三", "2:二", "end"}
            << QByteArray("\xef\xbb\xbf"
                          "Diary\n[1.0]\n1:\xe4\xb8\x80\n3:\xe4\xb8\x89\n2:\xe4\xba\x8c\nend\n")
            << QString();
        // Both end days belong to the range: the 16th is in, the 14th and the 20th are out.
        // Version 1.1 has no entry left and disappears with its heading.
        QTest::newRow("days, code page 932")
            << QByteArray("scope=dates\r\nsince=2026/12/15\r\nuntil=2026/12/16\r\n")
            << QStringList{"Diary", "[1.0]", "1:一", "3:三", "end"}
            << cp932("Diary\r\n[1.0]\r\n1:一\r\n3:三\r\nend\r\n") << QString();
        // The two ends may be given in either order and the versions still come in the record's
        // order. The sort works inside each version: the 14th comes first, then the two of the
        // 16th as 1 and 3. Without a "bom" key no mark is written.
        QTest::newRow("range named backwards, by date, UTF-8 with CR LF")
            << QByteArray(
                   "scope=versions\r\nfrom=1.1\r\nto=1.0\r\norder=date\r\nencoding=utf-8\r\nlineend=crlf\r\n")
            << QStringList{"Diary", "[1.0]", "2:二", "1:一", "3:三", "[1.1]", "1:四", "end"}
            << QByteArray("Diary\r\n[1.0]\r\n2:\xe4\xba\x8c\r\n1:\xe4\xb8\x80\r\n3:\xe4\xb8\x89\r\n"
                          "[1.1]\r\n1:\xe5\x9b\x9b\r\nend\r\n")
            << QString();
        // A version that is not there gives an error and no file, instead of an empty report.
        QTest::newRow("a version the record lacks")
            << QByteArray("scope=version\r\nversion=2.0\r\n") << QStringList() << QByteArray()
            << "バージョン「2.0」は記録にありません。";
    }
    void commandsUseTheChoices()
    {
        QFETCH(QByteArray, choices);
        QFETCH(QStringList, report);
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        writeTwoVersions();
        // writeFile replaces the whole file, so the templates are read and written again with the
        // choices behind them.
        TestSupport::writeFile(settingsFile(),
                               TestSupport::readFile(settingsFile()) + "[report]\r\n" + choices);
        const QString path = m_dir->filePath(QStringLiteral("out.txt"));
        chooseFile(path);
        m_commands->OutputClick();
        // For the row with an error both sides are empty, because readFile gives empty bytes for a
        // missing file; the next line makes sure that there is none.
        QCOMPARE(TestSupport::readFile(path), file);
        QCOMPARE(QFile::exists(path), error.isEmpty());

        // The preview shows the same report, whatever its bytes.
        m_commands->TrialOutputClick();
        if (error.isEmpty()) {
            // The preview has CR LF breaks even in the row whose file is written with LF: line
            // ends, encoding and mark concern the file alone.
            QCOMPARE(m_prompts->texts(QStringLiteral("notice")), QStringList{lines(report)});
            QVERIFY(m_prompts->texts(QStringLiteral("error")).isEmpty());
        } else {
            // Twice the same message, once from the output and once from the preview.
            QCOMPARE(m_prompts->texts(QStringLiteral("error")), (QStringList{error, error}));
            QVERIFY(m_prompts->texts(QStringLiteral("notice")).isEmpty());
        }
    }

    void saveDialogProposesTheVersion()
    {
        writeTwoVersions();
        QStringList proposals;
        const QString elsewhere = m_dir->filePath(QStringLiteral("reports/first.txt"));
        QVERIFY(QDir(dir()).mkdir(QStringLiteral("reports")));
        // The answer lies in a subfolder, so the later proposals show that they use the folder
        // chosen last.
        m_commands->setFileChooser([&](const QString &proposed) {
            proposals << proposed;
            return std::optional<QString>(elsewhere);
        });
        m_commands->OutputClick();
        TestSupport::writeFile(settingsFile(), TestSupport::readFile(settingsFile()) +
                                                   "[report]\r\nscope=version\r\nversion=1.1\r\n");
        // The choices are read from the file for each output, so a changed file takes effect
        // without a restart.
        m_commands->OutputClick();
        TestSupport::writeFile(settingsFile(), "[report]\r\nscope=versions\r\nfrom=1.0\r\nto=1.1\r\n");
        m_commands->OutputClick();
        // The whole record: the name chosen last, as always.
        TestSupport::writeFile(settingsFile(), "[report]\r\nscope=whole\r\n");
        m_commands->OutputClick();
        // First nothing, as no file has been chosen yet. For one version the record's name and the
        // version are proposed, for a range both ends joined by "-", each in the folder chosen
        // last.
        QCOMPARE(proposals,
                 (QStringList{QString(), m_dir->filePath(QStringLiteral("reports/Diary 1.1.txt")),
                              m_dir->filePath(QStringLiteral("reports/Diary 1.0-1.1.txt")), elsewhere}));
    }

    // ---- template sets -------------------------------------------------------

    void shippedSetsChangeOnlyTheTemplates_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("debFont");
        QTest::newRow("Markdown") << 0 << "# %APPNAME% リリースノート"
                                  << "- %DATE%：";
        QTest::newRow("letter") << 1 << "%APPNAME% 修正のお知らせ\r\n\r\nいつも"
                                << "・";
    }
    void shippedSetsChangeOnlyTheTemplates()
    {
        QFETCH(int, set);
        QFETCH(QString, before);
        QFETCH(QString, debFont);
        // Choices that differ from the defaults, so that loading a set which reset them would be
        // noticed.
        TestSupport::writeFile(settingsFile(),
                               "[report]\r\nscope=version\r\nversion=1.0.0.0\r\nencoding=utf-8\r\n");
        field("Company")->setText(QStringLiteral("会社"));
        QVERIFY(m_settings->FormShow());
        const ReportChoices choices = m_settings->choices();
        m_settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_settings.get()));
        auto *menu = control<QMenu>(m_settings.get(), "LoadSetMenu");
        const QList<QAction *> actions = menu->actions();
        // The first entry of the menu brings back the standard templates, so the shipped set with
        // index 0 is the action at index 1.
        QCOMPARE(actions[set + 1]->text(), TemplateSets::shipped()[set].title);
        actions[set + 1]->trigger();

        const OutputTemplates t = m_settings->templates();
        // Only the beginning is compared, enough to tell the sets apart; the entry heading on the
        // next line is compared whole.
        QVERIFY2(t.before.startsWith(before), qPrintable(t.before));
        QCOMPARE(t.debFont, debFont);
        QCOMPARE(t.debSepa, QString());
        QCOMPARE(m_settings->choices(), choices);
        QCOMPARE(field("Company")->text(), QStringLiteral("会社"));
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("会社"))));

        // "標準" brings the defaults back.
        actions[0]->trigger();
        QCOMPARE(m_settings->templates(), OutputTemplates::defaults());
        // The set was loaded into the editors; rejecting the dialog closes it without storing
        // that.
        m_settings->reject();
        QVERIFY(m_prompts->shown().isEmpty());
    }

    // The Markdown set's report of a small record, as README shows it.
    void markdownReleaseNotes()
    {
        // The first version lists 3 December before 2 December, so sorting by date has to swap its
        // entries.
        const QList<TVersion> versions{
            version(QStringLiteral("1.0.0.0"), QDate(2026, 12, 1),
                    {{QStringLiteral("起動時に落ちる不具合を修正"), QDate(2026, 12, 3)},
                     {QStringLiteral("CSV の文字化けを修正"), QDate(2026, 12, 2)}}),
            version(QStringLiteral("1.1.0.0"), QDate(2026, 12, 15),
                    {{QStringLiteral("一覧の表示を速く"), QDate(2026, 12, 15)}})};
        const ResultOf<OutputTemplates> set =
            TemplateSets::load(TemplateSets::shipped()[0].path, OutputTemplates::defaults());
        QVERIFY(set);
        ReportChoices c;
        c.order = ReportChoices::Order::DateAscending;
        const QString report =
            BuildReport(ReportSelection::select(versions, c).value, QStringLiteral("Quillbar"), set.value,
                        AppInformation{}, DateText(QLocale::c()));
        // The list ends with two empty lines, the breaks after the last entry's line.
        QCOMPARE(report,
                 lines({"# Quillbar リリースノート", "", "## 1.0.0.0（2026/12/01）", "",
                        "- 2026/12/02：CSV の文字化けを修正", "- 2026/12/03：起動時に落ちる不具合を修正", "",
                        "## 1.1.0.0（2026/12/15）", "", "- 2026/12/15：一覧の表示を速く", "", ""}));
    }

    void templateSetSavedAndLoaded()
    {
        memo("Before")->setPlainText(QStringLiteral("前\n%APPNAME%"));
        edit("DebSepa")->setText(QStringLiteral("%N%・%N%"));
        const OutputTemplates saved = m_settings->templates();
        const QString path = m_dir->filePath(QStringLiteral("set.ini"));
        // The argument tells whether a name is wanted for saving or for loading, and an empty name
        // means cancelled. Answering just one of the two makes a call with the wrong value do
        // nothing, and the checks below then fail.
        m_settings->setSetFileChooser([&](bool save) { return save ? path : QString(); });
        control<QPushButton>(m_settings.get(), "SaveSet")->click();
        // The same keys as the settings file.
        QCOMPARE(
            TestSupport::readFile(path),
            cp932(QStringLiteral("[output]\r\nversepa=%N%--------------------%N%\r\ndebsepa=%N%・%N%\r\n"
                                 "before=前%N%%APPNAME%\r\nafter=%N%以上%N%\r\nverfont=%NAME% %DATE%%N%\r\n"
                                 "debfont=No.%NUMBER% %DATE%%N%\r\n")));
        // Saving a set is separate from pressing OK: the program's own settings file is not
        // created by it.
        QVERIFY(!QFile::exists(settingsFile()));

        restart();
        m_settings->setSetFileChooser([&](bool save) { return save ? QString() : path; });
        // The last entry of the menu loads a set from a file the user chooses; the entries before
        // it are the built-in ones.
        control<QMenu>(m_settings.get(), "LoadSetMenu")->actions().constLast()->trigger();
        // saved was taken from the editors before the restart, so the templates have to survive
        // the file unchanged, with %N% kept as text in the separator and turned back into a break
        // in the front.
        QCOMPARE(m_settings->templates(), saved);
        // A cancelled choice changes nothing.
        m_settings->setSetFileChooser([](bool) { return QString(); });
        memo("After")->setPlainText(QStringLiteral("kept"));
        control<QMenu>(m_settings.get(), "LoadSetMenu")->actions().constLast()->trigger();
        QCOMPARE(memo("After")->toPlainText(), QStringLiteral("kept"));
        QVERIFY(m_prompts->shown().isEmpty());
    }

    void templateSetsThatCannotBeLoaded_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        // Empty content means that no file is written at all, so this row tests a missing file and
        // not an empty one.
        QTest::newRow("missing") << QByteArray() << "テンプレート集 %1 がありません。";
        // A readable file in the right format but without the section: loading it must not count
        // as a set of empty templates.
        QTest::newRow("no templates") << QByteArray("[version]\r\ncount=1\r\n")
                                      << "%1 にはテンプレートがありません（セクション [output]）。";
    }
    void templateSetsThatCannotBeLoaded()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        const QString path = m_dir->filePath(QStringLiteral("set.ini"));
        if (!content.isEmpty())
            TestSupport::writeFile(path, content);
        memo("Before")->setPlainText(QStringLiteral("kept"));
        m_settings->loadTemplateSet(path);
        QCOMPARE(m_prompts->texts(QStringLiteral("error")), QStringList{error.arg(nativePath(path))});
        // A failed load leaves the editors alone, so nothing the user has typed is lost.
        QCOMPARE(memo("Before")->toPlainText(), QStringLiteral("kept"));
    }

    void templateSetThatCannotBeSaved()
    {
        const QString path = m_dir->filePath(QStringLiteral("no such folder/set.ini"));
        m_settings->setSetFileChooser([&](bool) { return path; });
        m_settings->saveTemplateSet();
        // Only the number of messages is fixed here, not their wording.
        QCOMPARE(m_prompts->texts(QStringLiteral("error")).size(), 1);
        QVERIFY(!QFile::exists(path));
    }

    // ---- the company name between runs ---------------------------------------

    void companyIsKeptBetweenRuns()
    {
        // A template that consists of the company name alone puts the name at the very start of
        // the report, where startsWith can check it.
        TestSupport::writeFile(settingsFile(), "[output]\r\nbefore=%COMPANY%\r\n");
        m_info->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_info.get()));
        field("Company")->setText(QStringLiteral("株式会社テスト"));
        control<QPushButton>(m_info.get(), "CancelBtn")->click();
        // Kept at once, beside the templates, whichever way the dialog closed.
        QCOMPARE(TestSupport::readFile(settingsFile()),
                 QByteArray("[output]\r\nbefore=%COMPANY%\r\n") +
                     cp932(QStringLiteral("[information]\r\ncompany=株式会社テスト\r\n")));

        restart();
        // The value is there as soon as the dialog is built, without FormShow(): unlike the other
        // fields it does not depend on the open record.
        QCOMPARE(field("Company")->text(), QStringLiteral("株式会社テスト"));
        // Another application open: the same name.
        m_record->setAppName(QStringLiteral("Other"));
        QVERIFY(m_commands->BuildReport().startsWith(QStringLiteral("株式会社テスト\r\n")));

        // The last value typed, emptied too.
        m_info->show();
        field("Company")->clear();
        control<QPushButton>(m_info.get(), "OKBtn")->click();
        restart();
        QCOMPARE(field("Company")->text(), QString());
        // With an empty company the front is empty, and the report begins with the break added
        // after it. An old name coming back would show here.
        QVERIFY(m_commands->BuildReport().startsWith(QStringLiteral("\r\n")));
        QVERIFY(m_prompts->shown().isEmpty());
    }

    void companyUnchangedWritesNothing()
    {
        m_info->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_info.get()));
        // A change to another field that is then cancelled must not create the settings file; only
        // a changed company is written when the dialog closes.
        field("Creator")->setText(QStringLiteral("x"));
        control<QPushButton>(m_info.get(), "CancelBtn")->click();
        QVERIFY(!QFile::exists(settingsFile()));
    }

    void companyThatCannotBeKept()
    {
        TestSupport::writeFile(settingsFile(), "[output]\r\n");
        QVERIFY(QFile::setPermissions(settingsFile(), QFile::ReadOwner));
        m_info->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_info.get()));
        field("Company")->setText(QStringLiteral("社"));
        control<QPushButton>(m_info.get(), "CancelBtn")->click();
        // The message comes although the dialog was cancelled, because the company is stored on
        // either way of closing.
        QCOMPARE(m_prompts->texts(QStringLiteral("error")),
                 QStringList{QStringLiteral("%1 に書き込めません").arg(nativePath(settingsFile()))});
        QCOMPARE(TestSupport::readFile(settingsFile()), QByteArray("[output]\r\n"));
        // Still what the report uses during this run.
        QCOMPARE(m_info->information().company, QStringLiteral("社"));
    }

    // What the window kept, the command line uses.
    void companyReachesQuillbarReport()
    {
        for (const char *name : {"Diary.mod", "Quillbar.ini"})
            QVERIFY(QFile::copy(TestSupport::dataDir() + QStringLiteral("/report/") + QLatin1String(name),
                                m_dir->filePath(QLatin1String(name))));
        // QFile::copy takes over the permissions of the source. If the test data is read-only, so
        // is the copy, and the company could not be written to it.
        QVERIFY(QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(m_record->LoadRecord(QStringLiteral("Diary")));
        m_info->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_info.get()));
        field("Company")->setText(QStringLiteral("株式会社テスト"));
        control<QPushButton>(m_info.get(), "OKBtn")->click();
        // The report as the window writes it, to be compared below with what the command-line tool
        // prints for the same directory.
        const QString path = m_dir->filePath(QStringLiteral("window.txt"));
        chooseFile(path);
        m_commands->OutputClick();

        QProcess tool;
        // The macro holds the tool's path and comes from the build. The tool gets only the
        // directory and the record's name, so the company can reach it only through the settings
        // file.
        tool.start(QStringLiteral(QUILLBAR_REPORT),
                   {QStringLiteral("--dir"), dir(), QStringLiteral("Diary")});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        const QByteArray fromTool = tool.readAllStandardOutput();
        QVERIFY(fromTool.contains(cp932(QStringLiteral("会社：株式会社テスト\r\n"))));
        // Tool and window have to agree in every byte, which covers templates, information,
        // encoding and line ends together.
        QCOMPARE(fromTool, TestSupport::readFile(path));
    }
};

// The .moc include that follows is needed because the class with Q_OBJECT is defined in a source
// file and not in a header.
QB_TEST_MAIN(TestReport)

#include "tst_report.moc"
