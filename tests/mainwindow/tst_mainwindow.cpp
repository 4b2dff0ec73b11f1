/*
 * Runs the main window TMainBody through Qt Test and checks that what it shows and what its Record
 * holds agree after each user action. A test fills the record, has the window show it, then acts
 * through selectors, menu actions, keys or the clipboard, and compares the memo, the status panels
 * and the record's versions. Questions and notices go to a scripted prompts object, whose answers
 * must be queued before the action that asks; dialogs go to a function that plays the user. The
 * window, the forms and the record are built anew before each test and taken down after it, window
 * first, while the prompts object lives on and is cleared. The record reads its date from a field
 * of the fixture, so a test can move the day without touching the clock.
 */
#include "MainForm.h"

#include "CalDialog.h"
#include "Cp932.h"
#include "LineBreaks.h"
#include "Record.h"
#include "ScriptedPrompts.h"
#include "StatusPanels.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "UiSetup.h"
#include "VerDialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using Numbers = std::array<int, 4>;

using TestSupport::summary;

using Mode = TMainBody::ViewMode;

// These three texts are compared literally with what the window shows and stores, so a changed
// wording in the program has to be changed here too.
const QString defaultText = QStringLiteral("デバッグの内容を書いてください。");
const QString lastOne = QStringLiteral("最後の１つなので削除できません。");
const QString deleteQuestion = QStringLiteral("この項目を削除していいですか？");

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The names count from 1 while the selector's indexes count from 0: numbered(2) is "No 1", "No 2",
// and the item at index 11 reads "No 12".
QStringList numbered(int n)
{
    QStringList out;
    for (int k = 1; k <= n; ++k)
        out << QStringLiteral("No %1").arg(k);
    return out;
}

// Text as a person types it: key events carrying the characters.
const auto type = &TestSupport::typeText;

} // namespace

// Qt Test calls every private slot as a test, with init() before and cleanup() after it. A slot
// whose name ends in _data runs first and fills the table for the test of the same name, which
// then runs once per row, each row with its own init() and cleanup().
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Holds the record's files. cleanup() leaves it alone, so the folder outlasts the record that
    // works in it and goes when the next init() puts a new one in its place.
    std::unique_ptr<QTemporaryDir> m_dir;
    // What the record takes for today. It is read at each call, not copied when the record is
    // built, so assigning another date in the middle of a test dates whatever is added from then
    // on.
    QDate m_today;
    // The window refers to this object and does not own it, so it has to stay in place until the
    // window is gone.
    std::unique_ptr<Record> m_record;
    // Queue answers with answer() before the action that asks. Afterwards shown() holds what was
    // displayed and texts() picks out one kind, such as "notice" or "error".
    ScriptedPrompts m_prompts;
    // The window gets this form and the calendar as plain pointers; ownership stays here, and the
    // tests set their fields directly.
    std::unique_ptr<TVerForm> m_verForm;
    std::unique_ptr<TCalForm> m_calForm;
    // Declared last, so that member destruction, which runs in reverse order, also takes the
    // window before the objects it refers to.
    std::unique_ptr<TMainBody> m_window;

    // What the next dialog does: plays the user and returns its result.
    std::function<int(QDialog &)> m_user;
    // Each dialog the window asked to run since init(), in order, noted even when no user was set
    // for it.
    QList<QDialog *> m_dialogsRun;

    // Counts from m_today at the time of the call. With the date set by init(), day(-30) is
    // 2026-11-16; once a test has moved m_today, the same n names another day.
    QDate day(int n) const { return m_today.addDays(n); }
    // The form of status panels 1 and 3. summary() writes its dates with hyphens instead, so the
    // two cannot be compared with each other.
    QString dateText(QDate d) const { return d.toString(QStringLiteral("yyyy/MM/dd")); }

    // Versions 1.0.0.0, 2.0.0.0, 3.0.0.0 with the entries A0; B0, B1;
    // C0, C1, C2, each dated apart, shown with the first version selected.
    void buildThreeVersions()
    {
        Record &r = *m_record;
        // A new record already has one version with one entry, so version 0 is filled in, not
        // added.
        r.SetDebugText(0, 0, QStringLiteral("A0"));
        r.SetVersionDate(0, day(-30));
        r.SetDebugDate(0, 0, day(-29));
        const QStringList letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        for (int i = 1; i < 3; ++i) {
            r.AddVersion(i + 1, 0, 0, 0);
            // Gives day(-19) for version 1 and day(-18) for version 2.
            r.SetVersionDate(i, day(-20 + i));
            for (int j = 0; j <= i; ++j) {
                // A version comes with its first entry. Adding one for j == 0 as well would leave
                // version 1 with three entries instead of two.
                if (j > 0)
                    r.AddDebug(i);
                r.SetDebugText(i, j, letters[i] + QString::number(j));
                // B0 and B1 get day(-7) and day(-6), C0 to C2 get day(-4) to day(-2). No date in
                // the record occurs twice, so a panel that shows the date of the wrong item fails
                // its comparison.
                r.SetDebugDate(i, j, day(-10 + 3 * i + j));
            }
        }
        m_window->RefreshView(Mode::first, Mode::first);
    }

    // The user picks an item from a selector's drop-down list.
    void choose(QComboBox *box, int index)
    {
        box->setCurrentIndex(index);
        // Qt emits activated only when a user picks an item, not for setCurrentIndex(), so the
        // signal is sent by hand. It goes out even when the index stays the same, as it does when
        // a user picks the current item again.
        Q_EMIT box->activated(index);
    }

    // Lines are separated by LF here but by CR LF in the record, so a text of several lines needs
    // a different expected value on each side.
    QString memo() const { return m_window->Document->text(); }
    // Both numbers are indexes from 0: "2/1" means the third version and, in it, the entry listed
    // as "No 2".
    QString selection() const
    {
        return QStringLiteral("%1/%2")
            .arg(m_window->Ver->currentIndex())
            .arg(m_window->Debug->currentIndex());
    }

private Q_SLOTS:
    // The order matters: the record needs the folder and the date, and the window needs the
    // record, the prompts and the forms before FormCreate() puts it in place. A failed check in
    // here keeps the test itself from running.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // A fixed day lets the tests write the expected dates out, such as "2026/12/16" in the
        // status panels.
        m_today = QDate(2026, 12, 16);
        // The date text is tied to the C locale, so the settings of the machine that runs the
        // tests do not change it. The last argument captures this and looks at m_today whenever
        // the record asks for the day.
        m_record =
            std::make_unique<Record>(m_dir->path(), DateText(QLocale::c()), [this] { return m_today; });
        // The prompts object is one for all tests, so what an earlier test queued or had displayed
        // must go first, or it would answer or be counted in this one.
        m_prompts.clear();
        QVERIFY(m_prompts.scriptUsedUp());
        m_verForm = std::make_unique<TVerForm>();
        m_calForm = std::make_unique<TCalForm>();
        m_window = std::make_unique<TMainBody>(*m_record, m_prompts);
        // The window keeps to the calendar and version forms in these tests; the two other places
        // stay null because no test here runs a command that uses them.
        m_window->setDialogs({nullptr, m_calForm.get(), m_verForm.get(), nullptr});
        m_dialogsRun.clear();
        m_user = {};
        // Takes the place of a modal run, which would wait for a person. The value returned is the
        // dialog's result as the window sees it: the tests use 1 to confirm and 2 to cancel.
        m_window->setDialogRunner([this](QDialog &dialog) {
            m_dialogsRun.append(&dialog);
            // A test that sets no user expects no dialog. qFail() marks the test as failed but
            // does not leave this function, so 2 is returned to let the command end as cancelled.
            if (!m_user) {
                QTest::qFail("a dialog was shown unexpectedly", __FILE__, __LINE__);
                return 2;
            }
            return m_user(dialog);
        });
        // The bar's top, its height and the screen. The bar takes rows 0 to 31, so the window
        // comes to lie at y = 32 and as wide as the screen, 1024.
        m_window->FormCreate(0, 32, QRect(0, 0, 1024, 768));
    }

    void cleanup()
    {
        // An answer still queued means that the question was never asked, which the comparisons of
        // the test itself might not show.
        QVERIFY2(m_prompts.scriptUsedUp(), "an answer was not asked for");
        // The window goes before the forms and the record because it holds references and pointers
        // to them. A test may have destroyed it already; reset() on an empty pointer does nothing.
        m_window.reset();
        m_verForm.reset();
        m_calForm.reset();
        m_record.reset();
    }

    // Window, controls and fonts as built, before anything is shown.
    void controls()
    {
        TMainBody &w = *m_window;
        QCOMPARE(w.objectName(), QStringLiteral("MainBody"));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        // The window types share bits, and Qt::Tool contains those of a plain window. Testing with
        // & alone would pass for other types too, so the type part is masked out and compared
        // whole.
        QCOMPARE(w.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.font().family(), QString::fromUtf16(UiSetup::kProportionalFont));
        QCOMPARE(w.font().pixelSize(), 12);
        // font() only repeats the family asked for. QFontInfo names the font really used, so this
        // also fails when the font is not available and another one takes its place.
        QCOMPARE(QFontInfo(w.Document->font()).family(), QStringLiteral("IPAPGothic"));

        // findChild() looks names up among all descendants, menus and timer included. The tests of
        // the menu buttons find their button in the same way, by object name.
        const QStringList names{"Panel1",   "Label2",   "Ver",       "Button1",  "Label3",
                                "Debug",    "Button2",  "Panel2",    "Document", "StatusBar1",
                                "VerPopup", "DebPopup", "MainMenu1", "Timer1"};
        for (const QString &name : names)
            QVERIFY2(w.findChild<QObject *>(name), qPrintable(name));

        QCOMPARE(w.versionLabel->text(), QStringLiteral("バージョン"));
        QCOMPARE(w.entryLabel->text(), QStringLiteral("個別"));
        QCOMPARE(w.versionLabel->font().pixelSize(), 16);
        QCOMPARE(w.entryLabel->font().pixelSize(), 16);
        QCOMPARE(w.versionLabel->pos(), QPoint(8, 0));
        QCOMPARE(w.entryLabel->pos(), QPoint(8, 41));
        QCOMPARE(w.Ver->pos(), QPoint(0, 16));
        QCOMPARE(w.Ver->width(), 249);
        QCOMPARE(w.Debug->pos(), QPoint(0, 61));
        QCOMPARE(w.Debug->width(), 249);
        QCOMPARE(w.versionMenuButton->geometry(), QRect(256, 16, 75, 25));
        QCOMPARE(w.entryMenuButton->geometry(), QRect(256, 64, 75, 25));
        QCOMPARE(w.versionMenuButton->text(), QStringLiteral("メニュー"));
        QCOMPARE(w.entryMenuButton->text(), QStringLiteral("メニュー"));
        QVERIFY(!w.Ver->isEditable());
        QVERIFY(!w.Debug->isEditable());

        QCOMPARE(w.Document->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(w.Document->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(w.Document->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!w.Document->isReadOnly());

        QCOMPARE(w.ticker->interval(), 10);
        QVERIFY(w.ticker->isActive());
        QCOMPARE(w.mainMenu->actions().size(), 4);
        QCOMPARE(w.menuBar(), w.mainMenu);
    }

    // The designed client area: 761 by 114 below the menu bar, the left
    // panel 345 wide, the status bar 19 high with its seven panels.
    void layout()
    {
        TMainBody &w = *m_window;
        // init() left the window 1024 wide, so it is first brought to the width the figures below
        // are for.
        w.resize(761, w.height());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The menu bar's 20 and the client area's 114 make 134, the height the placement and drag
        // tests start from as well.
        QCOMPARE(w.height(), 134);
        QCOMPARE(w.centralWidget()->size(), QSize(761, 114));
        QCOMPARE(w.mainMenu->geometry(), QRect(0, 0, 761, 20));
        // The client height of 114 less the status bar's 19 leaves 95 for the two panels, which
        // share the width as 345 and 416.
        QCOMPARE(w.selectors->geometry(), QRect(0, 0, 345, 114 - 19));
        QCOMPARE(w.memoFrame->geometry(), QRect(345, 0, 761 - 345, 114 - 19));
        QCOMPARE(w.statusPanels->geometry(), QRect(0, 114 - 19, 761, 19));
        // The frame's border is left out: the memo fills what is inside it, not the whole of
        // memoFrame.
        const QRect inside = w.memoFrame->contentsRect();
        QCOMPARE(w.Document->geometry(), inside);

        // The widths of the first six panels only, 660 together. Of the 761 that leaves at most
        // 101 for the seventh, which takes what remains.
        const QList<int> widths{80, 100, 80, 100, 100, 200};
        QCOMPARE(w.statusPanels->count(), 7);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(w.statusPanels->panel(i)->width(), widths[i]);
            // side by side, in order
            QVERIFY(w.statusPanels->panel(i + 1)->x() > w.statusPanels->panel(i)->geometry().right());
        }
        const QLabel *last = w.statusPanels->panel(6);
        // QRect::right() is x + width - 1, the last pixel inside, so a panel reaching the edge of
        // a bar 761 wide has its right at 760.
        QCOMPARE(last->geometry().right(), w.statusPanels->width() - 1);
        QVERIFY(last->width() >= 50);

        // The last panel stretches with the window.
        w.resize(1024, w.height());
        // The layout follows a resize through events, so the value is polled until it arrives
        // instead of being read once.
        QTRY_COMPARE(w.statusPanels->panel(6)->geometry().right(), 1023);
        w.hide();
    }

    void focusOrder()
    {
        TMainBody &w = *m_window;
        QList<QWidget *> chain;
        QWidget *next = w.versionMenuButton;
        // The focus chain is a ring that also holds widgets the Tab key skips, so the walk keeps
        // those with the TabFocus bit and ends when it is back at its start. The limit of ten ends
        // it as well if the ring does not lead back there.
        do {
            if (next->focusPolicy() & Qt::TabFocus)
                chain << next;
            next = next->nextInFocusChain();
        } while (next != w.versionMenuButton && chain.size() < 10);
        // Only the first five stops are fixed here; what else takes the focus after the memo is
        // left open.
        QCOMPARE(chain.mid(0, 5),
                 (QList<QWidget *>{w.versionMenuButton, w.entryMenuButton, w.Ver, w.Debug, w.Document}));
    }

    void placement_data()
    {
        // The placed rectangle takes the full width of the screen and the window's own height of
        // 134. With the bar at the top, y is the bar's lower edge, 0 + 32; with the bar at the
        // bottom, the window ends where the bar begins, 736 - 134 = 602.
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<int>("barTop");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("bar at the top") << QRect(0, 0, 1024, 768) << 0 << QRect(0, 32, 1024, 134);
        QTest::newRow("bar at the bottom") << QRect(0, 0, 1024, 768) << 736 << QRect(0, 602, 1024, 134);
        QTest::newRow("wide screen, bar at the bottom")
            << QRect(0, 0, 1920, 1080) << 1048 << QRect(0, 1080 - 32 - 134, 1920, 134);
        QTest::newRow("narrow screen, bar at the top")
            << QRect(0, 0, 640, 480) << 0 << QRect(0, 32, 640, 134);
        // A 1024-pixel screen at scale factor 2: narrower than the controls.
        QTest::newRow("screen narrower than the controls")
            << QRect(0, 0, 512, 384) << 0 << QRect(0, 32, 512, 134);
    }
    void placement()
    {
        QFETCH(QRect, screen);
        QFETCH(int, barTop);
        QFETCH(QRect, placed);
        // A window of its own, because init() has already placed m_window for another screen.
        TMainBody window(*m_record, m_prompts);
        // The height is there before FormCreate(), which takes it over and sets only where the
        // window lies and how wide it is.
        QCOMPARE(window.height(), 134);
        window.FormCreate(barTop, 32, screen);
        QCOMPARE(window.geometry(), placed);
        QVERIFY(!window.isVisible());
        // Shown, its layout asks for its room, and gets no more than the screen.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), placed);
    }

    void initialRecord()
    {
        TMainBody &w = *m_window;
        QCOMPARE(items(w.Ver), QStringList{"1.0.0.0"});
        QCOMPARE(w.Ver->currentIndex(), 0);
        QCOMPARE(items(w.Debug), QStringList{"No 1"});
        QCOMPARE(w.Debug->currentIndex(), 0);
        QCOMPARE(memo(), defaultText);
        // Panels 0, 2 and 4 are captions for the values in 1, 3 and 5, and panel 6 carries the
        // record's application name. Panel 5 is empty until a clock text is set.
        QCOMPARE(w.panelText(0), QStringLiteral("バージョン日付"));
        QCOMPARE(w.panelText(1), QStringLiteral("2026/12/16"));
        QCOMPARE(w.panelText(2), QStringLiteral("デバッグ時間"));
        QCOMPARE(w.panelText(3), QStringLiteral("2026/12/16"));
        QCOMPARE(w.panelText(4), QStringLiteral("現在の時間"));
        QCOMPARE(w.panelText(5), QString());
        QCOMPARE(w.panelText(6), QStringLiteral("新規アプリケーション"));
    }

    void panelSixBeforeTheFirstRefresh()
    {
        m_record->setAppName(QStringLiteral("Other"));
        // Neither FormCreate() nor RefreshView() is called on this window. It therefore shows the
        // initial name although the record already has another one, and no version date.
        TMainBody fresh(*m_record, m_prompts);
        QCOMPARE(fresh.panelText(6), QStringLiteral("新規アプリケーション"));
        QCOMPARE(fresh.panelText(1), QString());
        m_record->setAppName(Record::initialAppName());
    }

    void clockPanel()
    {
        // The text goes in as it is given, here with an hour of one digit.
        m_window->setClockText(QStringLiteral("2026/12/16 9:05:07"));
        QCOMPARE(m_window->panelText(5), QStringLiteral("2026/12/16 9:05:07"));
        QCOMPARE(m_window->panelText(4), QStringLiteral("現在の時間"));
    }

    void choosingAVersionListsItsEntries()
    {
        buildThreeVersions();
        TMainBody &w = *m_window;
        // Starts on entry 2 of the last version. Version 1 has only entries 0 and 1, so an index
        // carried over from here would point past its list.
        choose(w.Ver, 2);
        choose(w.Debug, 2);
        QCOMPARE(memo(), QStringLiteral("C2"));

        // The user steps up with the arrow key, as from the keyboard.
        QTest::keyClick(w.Ver, Qt::Key_Up);
        // The key goes through the combo box's own handling, which moves the index and reports the
        // choice itself, so this covers the path that choose() imitates.
        QCOMPARE(w.Ver->currentIndex(), 1);
        QCOMPARE(items(w.Debug), numbered(2));
        QCOMPARE(w.Debug->currentIndex(), 0);
        QCOMPARE(memo(), QStringLiteral("B0"));
        // Version 1 has day(-20 + 1) and its entry B0 has day(-10 + 3); the two panels draw on
        // different items.
        QCOMPARE(w.panelText(1), dateText(day(-19)));
        QCOMPARE(w.panelText(3), dateText(day(-7)));
        QCOMPARE(items(w.Ver), (QStringList{"1.0.0.0", "2.0.0.0", "3.0.0.0"}));
    }

    void choosingAnEntryShowsIt()
    {
        buildThreeVersions();
        TMainBody &w = *m_window;
        choose(w.Ver, 1);
        // Kept for comparison: moving between entries must leave the version's date panel as it
        // was.
        const QString versionDate = w.panelText(1);
        QTest::keyClick(w.Debug, Qt::Key_Down);
        QCOMPARE(w.Debug->currentIndex(), 1);
        QCOMPARE(memo(), QStringLiteral("B1"));
        QCOMPARE(w.panelText(3), dateText(day(-6)));
        QCOMPARE(w.Ver->currentIndex(), 1);
        QCOMPARE(w.panelText(1), versionDate);
    }

    // A choice of the item already selected still starts the entries anew.
    void choosingTheSameVersionAgainSelectsNoOne()
    {
        buildThreeVersions();
        choose(m_window->Ver, 2);
        choose(m_window->Debug, 2);
        // The index is already 2, so setCurrentIndex() changes nothing and the activated signal
        // alone has to bring the selection back to entry 0.
        choose(m_window->Ver, 2);
        QCOMPARE(selection(), QStringLiteral("2/0"));
        QCOMPARE(memo(), QStringLiteral("C0"));
    }

    void twelveEntriesAreNumberedWithoutLeadingZeros()
    {
        // Eleven are added to the one entry a new record has.
        for (int k = 0; k < 11; ++k)
            m_record->AddDebug(0);
        m_window->RefreshView(Mode::first, Mode::last);
        QCOMPARE(items(m_window->Debug), numbered(12));
        QCOMPARE(m_window->Debug->itemText(11), QStringLiteral("No 12"));
        QCOMPARE(m_window->Debug->currentIndex(), 11);
    }

    void versionsOfTheSameName()
    {
        m_record->SetDebugText(0, 0, QStringLiteral("first"));
        m_record->AddVersion(1, 0, 0, 0);
        m_record->AddDebug(1);
        m_record->SetDebugText(1, 0, QStringLiteral("second"));
        m_window->RefreshView(Mode::first, Mode::first);
        QCOMPARE(items(m_window->Ver), (QStringList{"1.0.0.0", "1.0.0.0"}));
        choose(m_window->Ver, 1);
        QCOMPARE(items(m_window->Debug), numbered(2));
        QCOMPARE(memo(), QStringLiteral("second"));
    }

    void typingChangesExactlyTheSelectedEntry()
    {
        buildThreeVersions();
        TMainBody &w = *m_window;
        choose(w.Ver, 2);
        choose(w.Debug, 1);
        w.Document->setFocus();
        w.Document->moveCursor(QTextCursor::End);
        const QString before = summary(m_record->Versions());

        type(w.Document, QStringLiteral("修正"));
        QCOMPARE(m_record->Versions()[2].Debugs[1].Text, QStringLiteral("C1修正"));
        // The line break is typed as LF, and the record has to receive CR LF.
        type(w.Document, QStringLiteral("\n済み"));
        QCOMPARE(m_record->Versions()[2].Debugs[1].Text, QStringLiteral("C1修正\r\n済み"));

        // Only that entry changed.
        QString expected = before;
        // summary() writes an entry as its text, "@" and its date, so "C1@" occurs just once. With
        // that one place replaced, the rest of the string proves that no other entry, date or name
        // changed.
        expected.replace(QStringLiteral("C1@"), QStringLiteral("C1修正\r\n済み@"));
        QCOMPARE(summary(m_record->Versions()), expected);

        // Leaves the entry and comes back, so that the typed text is shown again for a fresh
        // choice, with its CR LF turned back into LF.
        choose(w.Debug, 0);
        QCOMPARE(memo(), QStringLiteral("C0"));
        choose(w.Debug, 1);
        QCOMPARE(memo(), QStringLiteral("C1修正\n済み"));
    }

    // Typing makes the memo equal the text of the entry selected next, so
    // the memo stays as it is; its undo history must not come along.
    void undoBelongsToOneEntry_data()
    {
        // Every row moves from the entry typed into to another one holding the same text, each by
        // a different route.
        QTest::addColumn<QString>("how");
        QTest::newRow("another entry") << "entry";
        QTest::newRow("another version") << "version";
        QTest::newRow("an entry added") << "add";
        QTest::newRow("the entry deleted, the next one first") << "delete";
        QTest::newRow("another record read") << "load";
    }
    void undoBelongsToOneEntry()
    {
        QFETCH(QString, how);
        TMainBody &w = *m_window;
        Record &r = *m_record;
        // The text typed ends in "d"; the other entry holds the whole text.
        QString whole = QStringLiteral("abcd");
        // An added entry starts with the default text, so in this row the first entry has to be
        // typed up to that text.
        if (how == QLatin1String("add"))
            whole = defaultText;
        // The entry starts one character short, for example as "abc", and typing the last one
        // makes it "abcd", equal to the other entry.
        r.SetDebugText(0, 0, whole.chopped(1));
        if (how == QLatin1String("entry") || how == QLatin1String("delete")) {
            r.AddDebug(0);
            r.SetDebugText(0, 1, whole);
        } else if (how == QLatin1String("version")) {
            r.AddVersion(2, 0, 0, 0);
            r.SetDebugText(1, 0, whole);
        } else if (how == QLatin1String("load")) {
            // The file's name without its ending is what LoadRecord() is given below; text0-0 is
            // the text of version 0, entry 0.
            TestSupport::writeFile(m_dir->filePath(QStringLiteral("Other.mod")),
                                   "[debug]\r\ntext0-0=" + whole.toLatin1() + "\r\n");
        }
        w.RefreshView(Mode::first, Mode::first);
        w.Document->setFocus();
        w.Document->moveCursor(QTextCursor::End);
        type(w.Document, whole.right(1));
        QCOMPARE(r.Versions()[0].Debugs[0].Text, whole);

        if (how == QLatin1String("entry")) {
            w.Debug->setFocus();
            QTest::keyClick(w.Debug, Qt::Key_Down);
        } else if (how == QLatin1String("version")) {
            w.Ver->setFocus();
            QTest::keyClick(w.Ver, Qt::Key_Down);
        } else if (how == QLatin1String("add")) {
            w.AddDeb->trigger();
        } else if (how == QLatin1String("delete")) {
            // Queued first, because trigger() asks the question and goes on with the answer before
            // it returns. Once entry 0 is gone, the old entry 1 with the same text is the first
            // one.
            m_prompts.answer(Prompts::Answer::Yes);
            w.DelDeb->trigger();
        } else {
            // Loading is enough for the window to show the new record; the test calls no
            // RefreshView() after it.
            QVERIFY(r.LoadRecord(QStringLiteral("Other")));
        }
        QCOMPARE(memo(), whole);
        const QString before = summary(r.Versions());

        w.Document->setFocus();
        // If the history had come along, this would take back the "d" and leave "abc" in the entry
        // now selected, although nobody typed there. Both the memo and the whole record are
        // compared for that reason.
        QTest::keyClick(w.Document, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo(), whole);
        QCOMPARE(summary(r.Versions()), before);

        // The entry's own edits still undo.
        w.Document->moveCursor(QTextCursor::End);
        type(w.Document, QStringLiteral("x"));
        QCOMPARE(memo(), whole + QLatin1Char('x'));
        QTest::keyClick(w.Document, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo(), whole);
        QCOMPARE(summary(r.Versions()), before);
    }

    // Each entry keeps its own undo history while the record is open: away
    // to another entry or version and back, Ctrl+Z undoes what was typed
    // there, and only that.
    void undoSurvivesASwitch_data()
    {
        // Each row types into another item while away, or deletes one, so that histories mixed up
        // between entries would show on the way back.
        QTest::addColumn<QString>("away");
        QTest::newRow("another entry") << "entry";
        QTest::newRow("another version") << "version";
        QTest::newRow("an entry added and typed into") << "add";
        QTest::newRow("an earlier entry deleted") << "delete";
    }
    void undoSurvivesASwitch()
    {
        QFETCH(QString, away);
        TMainBody &w = *m_window;
        Record &r = *m_record;
        buildThreeVersions();
        // The entry typed into: the last of the last version, or its second
        // when an earlier one is deleted.
        choose(w.Ver, 2);
        choose(w.Debug, 2);
        w.Document->setFocus();
        w.Document->moveCursor(QTextCursor::End);
        type(w.Document, QStringLiteral(" fixed"));
        QCOMPARE(r.Versions()[2].Debugs[2].Text, QStringLiteral("C2 fixed"));

        if (away == QLatin1String("entry")) {
            choose(w.Debug, 0);
            // An entry just shown has its cursor at the start, so this becomes "other C0". An
            // added entry has its default text selected instead, and typing replaces it.
            type(w.Document, QStringLiteral("other "));
        } else if (away == QLatin1String("version")) {
            choose(w.Ver, 0);
            type(w.Document, QStringLiteral("other "));
        } else if (away == QLatin1String("add")) {
            w.AddDeb->trigger();
            type(w.Document, QStringLiteral("other "));
        } else {
            choose(w.Debug, 0);
            m_prompts.answer(Prompts::Answer::Yes);
            w.DelDeb->trigger();
        }
        // With C0 deleted, C1 and C2 move up to indexes 0 and 1. The history has to follow the
        // entry itself, since index 2 no longer exists.
        const int back = away == QLatin1String("delete") ? 1 : 2;
        choose(w.Ver, 2);
        choose(w.Debug, back);
        QCOMPARE(memo(), QStringLiteral("C2 fixed"));
        w.Document->setFocus();
        // How many undo steps the typing was grouped into is left open, so Ctrl+Z is repeated
        // until the typed part is gone, at most ten times.
        for (int k = 0; k < 10 && memo() != QStringLiteral("C2"); ++k)
            QTest::keyClick(w.Document, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo(), QStringLiteral("C2"));
        QCOMPARE(r.Versions()[2].Debugs[back].Text, QStringLiteral("C2"));
        // Undo stops at the text the entry was shown with.
        QTest::keyClick(w.Document, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo(), QStringLiteral("C2"));
        // What was typed elsewhere stays.
        if (away == QLatin1String("entry"))
            QCOMPARE(r.Versions()[2].Debugs[0].Text, QStringLiteral("other C0"));
        else if (away == QLatin1String("version"))
            QCOMPARE(r.Versions()[0].Debugs[0].Text, QStringLiteral("other A0"));
        else if (away == QLatin1String("add"))
            QCOMPARE(r.Versions()[2].Debugs[3].Text, QStringLiteral("other "));
    }

    // The histories of the entries shown longest ago go first once more
    // than EntryDocuments::kept are held; the text itself always stays.
    void undoHistoriesAreBounded()
    {
        TMainBody &w = *m_window;
        Record &r = *m_record;
        // One entry more than histories are held, so showing them all pushes exactly one history
        // out.
        const int entries = int(EntryDocuments::kept) + 1;
        for (int j = 1; j < entries; ++j)
            r.AddDebug(0);
        w.RefreshView(Mode::first, Mode::first);
        // Entries 0 and 1 get something to undo, and entry 0 is the one shown longest ago once the
        // others have been visited.
        for (int j : {0, 1}) {
            choose(w.Debug, j);
            type(w.Document, QStringLiteral("typed "));
        }
        // If kept were 3, entries 0 to 3 would have been shown by the end of this loop and the
        // history of entry 0 would be gone, leaving those of 1, 2 and 3.
        for (int j = 2; j < entries; ++j)
            choose(w.Debug, j);

        // Entry 1 was shown more lately than entry 0.
        choose(w.Debug, 1);
        QTest::keyClick(w.Document, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo(), defaultText);
        // The typed text is still there because the record holds it. Only its history is gone, so
        // the Ctrl+Z that follows changes nothing.
        choose(w.Debug, 0);
        QCOMPARE(memo(), QStringLiteral("typed ") + defaultText);
        QTest::keyClick(w.Document, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo(), QStringLiteral("typed ") + defaultText);
        QCOMPARE(r.Versions()[0].Debugs[0].Text, QStringLiteral("typed ") + defaultText);
    }

    // Deleted versions and entries come back with 元に戻す in either menu or
    // Ctrl+Z in a selector, last first, each where it was, until another
    // record is opened.
    void deletesCanBeUndone()
    {
        TMainBody &w = *m_window;
        Record &r = *m_record;
        buildThreeVersions();
        // Shortcuts reach the focus of the active window only.
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QString whole = summary(r.Versions());
        QVERIFY(!w.UndoDel->isEnabled());
        // Both menus end in the same action object, so enabling or disabling it once covers both
        // of them.
        QCOMPARE(w.VerPopup->actions().last(), w.UndoDel);
        QCOMPARE(w.DebPopup->actions().last(), w.UndoDel);
        QCOMPARE(w.UndoDel->text(), QStringLiteral("元に戻す(&U)"));

        choose(w.Ver, 2);
        choose(w.Debug, 1);
        m_prompts.answer(Prompts::Answer::Yes);
        // Deletes C1. The version deleted next lies before this one, so C then moves from index 2
        // to index 1, and the undo of C1 fits only after that version is back.
        w.DelDeb->trigger();
        choose(w.Ver, 1);
        m_prompts.answer(Prompts::Answer::Yes);
        w.DelVer->trigger();
        QCOMPARE(r.Versions().size(), 2);
        QVERIFY(w.UndoDel->isEnabled());

        // The version first, from its selector's Ctrl+Z, and shown.
        w.Ver->setFocus();
        // Brings back B, the later of the two deletes. It takes index 1 again and C returns to
        // index 2, which is where the next undo expects it.
        QTest::keyClick(w.Ver, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(r.Versions().size(), 3);
        QCOMPARE(selection(), QStringLiteral("1/0"));
        QCOMPARE(memo(), QStringLiteral("B0"));
        // Then the entry, from the version menu's entry, where it was.
        w.UndoDel->trigger();
        QCOMPARE(summary(r.Versions()), whole);
        QCOMPARE(selection(), QStringLiteral("2/1"));
        QCOMPARE(memo(), QStringLiteral("C1"));
        // Both deletes are taken back, so the action is off and the Ctrl+Z that follows must leave
        // the record as it is.
        QVERIFY(!w.UndoDel->isEnabled());
        w.Debug->setFocus();
        QTest::keyClick(w.Debug, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(summary(r.Versions()), whole);

        // Another record: nothing to undo into it.
        m_prompts.answer(Prompts::Answer::Yes);
        w.DelDeb->trigger();
        QVERIFY(w.UndoDel->isEnabled());
        TestSupport::writeFile(m_dir->filePath(QStringLiteral("Other.mod")), "[debug]\r\ntext0-0=o\r\n");
        // Loading has to drop the pending delete. Undone into this record of one version and one
        // entry, it would add an entry that belongs to another record.
        QVERIFY(r.LoadRecord(QStringLiteral("Other")));
        QVERIFY(!w.UndoDel->isEnabled());
        w.Debug->setFocus();
        QTest::keyClick(w.Debug, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(r.Versions().size(), 1);
        QCOMPARE(r.Versions()[0].Debugs.size(), 1);
    }

    // Text from an input method arrives as a whole and goes in as well.
    void inputMethodTextReachesTheEntry()
    {
        // A commit string comes in an event of its own, without key presses, so code that watches
        // only keys would not notice this text.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("ログ"));
        m_window->Document->moveCursor(QTextCursor::End);
        QApplication::sendEvent(m_window->Document, &commit);
        QCOMPARE(m_record->Versions()[0].Debugs[0].Text, defaultText + QStringLiteral("ログ"));
    }

    void refusedCharactersNeverReachTheRecord()
    {
        m_window->Document->moveCursor(QTextCursor::End);
        type(m_window->Document, QStringLiteral("a\u00e9b"));
        // Checks what the test rests on: were this character storable in code page 932, leaving it
        // out would be wrong.
        QVERIFY(!Cp932::canEncode(QStringLiteral("\u00e9")));
        QCOMPARE(m_record->Versions()[0].Debugs[0].Text, defaultText + QStringLiteral("ab"));
        QCOMPARE(memo(), defaultText + QStringLiteral("ab"));
    }

    // A paste loses what code page 932 cannot hold and says so in a box
    // that names each character left out, once the paste is done.
    void refusedPasteNeverReachesTheRecord()
    {
        // Holds one refused character twice and another outside the basic plane, which takes two
        // UTF-16 units. The notice has to name the first just once and the second as one
        // character, U+1F600.
        QApplication::clipboard()->setText(QStringLiteral("x\u00e9y\U0001F600z\u00e9"));
        m_window->Document->moveCursor(QTextCursor::End);
        m_window->Document->paste();
        QCOMPARE(m_record->Versions()[0].Debugs[0].Text, defaultText + QStringLiteral("xyz"));
        // Nothing is displayed while paste() runs. The notice is put off to the event loop, which
        // is why events are processed before it is looked for.
        QVERIFY(m_prompts.shown().isEmpty());
        QCoreApplication::processEvents();
        const QStringList notices = m_prompts.texts(QStringLiteral("notice"));
        QCOMPARE(notices.size(), 1);
        // The first line is the notice's own wording and is skipped; after it comes one line for
        // each character, in the order they were met in the text.
        QCOMPARE(
            notices.at(0).split(QLatin1Char('\n')).mid(1),
            (QStringList{QStringLiteral("「\u00e9」 U+00E9"), QStringLiteral("「\U0001F600」 U+1F600")}));
    }

    // A typed character that cannot be stored shows a tool tip, no box.
    void aRefusedKeyAsksNothing()
    {
        m_window->Document->moveCursor(QTextCursor::End);
        type(m_window->Document, QStringLiteral("\u00e9"));
        // Gives a notice put off to the event loop the chance to appear, as it would after a
        // paste; without this the check below would prove little.
        QCoreApplication::processEvents();
        QVERIFY(m_prompts.shown().isEmpty());
        QCOMPARE(m_record->Versions()[0].Debugs[0].Text, defaultText);
    }

    // Each edit changes the entry where it changed the memo, not by
    // copying the memo whole: the entry reads as the memo's text with CR LF
    // after every step, in a text of pieces and lines, undo included.
    void theEntryFollowsEveryEdit()
    {
        QString text = QStringLiteral("line one\r\n") + QString(40000, QLatin1Char('x')) +
                       QStringLiteral("\r\n\r\nlast line");
        m_record->SetDebugText(0, 0, text);
        TMainBody &w = *m_window;
        w.RefreshView(Mode::first, Mode::first);
        w.Document->setFocus();
        // A fixed seed repeats the same 300 steps on every run, so the step number in a failure
        // message leads back to the same edit.
        QRandomGenerator random(11);
        // Every name but "redo" has its own branch in the loop. A name added here without a branch
        // would run redo.
        const QStringList actions{"type", "Return", "Backspace", "Delete", "paste", "undo", "redo"};
        for (int i = 0; i < 300; ++i) {
            const qsizetype length = w.Document->textLength();
            QTextCursor cursor(w.Document->document());
            // bounded() leaves out its upper limit, so length + 1 lets the position behind the
            // last character be chosen too.
            const qsizetype at = random.bounded(static_cast<int>(length + 1));
            // Offsets count in the memo's text, and a long line is shown as several blocks of the
            // document, so the two kinds of position can differ and have to be converted.
            cursor.setPosition(MemoEdit::documentPosition(w.Document->document(), at));
            // About one step in three gets a selection of up to 19999 characters, cut off at the
            // end of the text. KeepAnchor leaves its start at the first position, so edits also
            // replace or delete long stretches across lines and pieces.
            if (random.bounded(3) == 0)
                cursor.setPosition(
                    MemoEdit::documentPosition(w.Document->document(),
                                               std::min<qsizetype>(length, at + random.bounded(20000))),
                    QTextCursor::KeepAnchor);
            w.Document->setTextCursor(cursor);
            const QString action = actions.at(random.bounded(static_cast<int>(actions.size())));
            if (action == QLatin1String("type"))
                type(w.Document, QStringLiteral("ab"));
            else if (action == QLatin1String("Return"))
                QTest::keyClick(w.Document, Qt::Key_Return);
            else if (action == QLatin1String("Backspace"))
                QTest::keyClick(w.Document, Qt::Key_Backspace);
            else if (action == QLatin1String("Delete"))
                QTest::keyClick(w.Document, Qt::Key_Delete);
            else if (action == QLatin1String("paste"))
                QApplication::clipboard()->setText(QStringLiteral("p\nq\r\n")), w.Document->paste();
            else if (action == QLatin1String("undo"))
                w.Document->undo();
            else
                w.Document->redo();
            // Compared after each step, since a later edit could cover up a wrong one. The message
            // gives step, action and offset in place of two texts of some 40000 characters.
            QVERIFY2(m_record->Versions()[0].Debugs[0].Text == LineBreaks::toCrLf(memo()),
                     qPrintable(QStringLiteral("step %1: %2 at %3").arg(i).arg(action).arg(at)));
        }
    }

    // A paragraph too long to lay out at once is shown in pieces, and a
    // text of many lines with several lines to a block: the blocks are few
    // and none of them long. The entry keeps its text, typing goes on at its
    // end and switching entries shows it whole again.
    void aLongParagraphIsShownInPiecesAndKeptWhole_data()
    {
        QTest::addColumn<QString>("text");
        // Offers no blank at which a piece could end.
        QTest::newRow("a run without blanks") << QString(300000, QLatin1Char('x'));
        // Ten characters repeated 30000 times, again 300000 in all, but with blanks to divide at.
        QTest::newRow("words") << QStringLiteral("ログの行 line ").repeated(30000);
        QTest::newRow("long and short lines") << QString(40000, QLatin1Char('y')) +
                                                     QStringLiteral("\r\n短い\r\n\r\n") +
                                                     QString(20000, QLatin1Char('z'));
        QStringList many;
        for (int i = 0; i < 30000; ++i)
            many << QStringLiteral("行%1").arg(i % 7 == 0 ? QString() : QString::number(i));
        QTest::newRow("many short lines") << many.join(QStringLiteral("\r\n"));
    }
    void aLongParagraphIsShownInPiecesAndKeptWhole()
    {
        QFETCH(QString, text);
        m_record->SetDebugText(0, 0, text);
        m_record->AddDebug(0);
        m_record->SetDebugText(0, 1, QStringLiteral("two words"));
        TMainBody &w = *m_window;
        w.RefreshView(Mode::first, Mode::first);
        // Showing a text in pieces must not write the divisions back into the record.
        QCOMPARE(m_record->Versions()[0].Debugs[0].Text, text);
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(memo(), shown);
        QTextDocument *doc = w.Document->document();
        // Bounds the number of blocks by letting them average no less than half a piece. Were
        // pieceLength 1000, a text of 300000 characters could take at most 2 + 300000 / 500 = 602
        // blocks; one block per line would break this for the many short lines.
        QCOMPARE_LE(doc->blockCount(), 2 + shown.size() / (MemoEdit::pieceLength / 2));
        // QTextBlock::length() counts the block's separator as a character, hence the 1 taken off.
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            QCOMPARE_LE(block.length() - 1, MemoEdit::longestParagraph);

        w.Document->setFocus();
        w.Document->moveCursor(QTextCursor::End);
        type(w.Document, QStringLiteral("末尾"));
        QCOMPARE(m_record->Versions()[0].Debugs[0].Text, text + QStringLiteral("末尾"));

        choose(w.Debug, 1);
        QCOMPARE(memo(), QStringLiteral("two words"));
        // A short text gets a single block, whatever the entry shown before it was divided into.
        QCOMPARE(w.Document->document()->blockCount(), 1);
        choose(w.Debug, 0);
        QCOMPARE(memo(), shown + QStringLiteral("末尾"));
    }

    // Switching entries, back and forth, shows each entry's text and
    // changes no entry.
    void switchingEntriesChangesNoEntry_data()
    {
        QTest::addColumn<QString>("second");
        // With equal texts the memo reads the same before and after the switch, so only the
        // selection and the record can tell whether the right entry is on show.
        QTest::newRow("same text") << "same";
        QTest::newRow("different text") << "other";
        QTest::newRow("empty text") << "";
    }
    void switchingEntriesChangesNoEntry()
    {
        QFETCH(QString, second);
        m_record->SetDebugText(0, 0, QStringLiteral("same"));
        m_record->AddDebug(0);
        m_record->SetDebugText(0, 1, second);
        m_window->RefreshView(Mode::first, Mode::first);
        const QString before = summary(m_record->Versions());
        // Created after the setup, so that the signals of the calls above are not counted.
        QSignalSpy changed(m_record.get(), &Record::changed);

        choose(m_window->Debug, 1);
        choose(m_window->Debug, 0);
        choose(m_window->Debug, 1);

        // The count also catches an entry that was changed and then changed back, which comparing
        // the two summaries would miss.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(memo(), second);
        QCOMPARE(summary(m_record->Versions()), before);
    }

    void emptyTextAndEmptyName()
    {
        m_record->SetDebugText(0, 0, QString());
        m_record->setAppName(QString());
        m_window->RefreshView(Mode::keep, Mode::keep);
        // An empty text is shown as empty, not replaced by the default text; the same goes for the
        // name in panel 6.
        QCOMPARE(memo(), QString());
        QCOMPARE(m_window->panelText(6), QString());
        m_record->setAppName(Record::initialAppName());
    }

    // A record read from its file replaces the display, first items chosen.
    void loadedRecordIsShownFromTheFirstItems()
    {
        buildThreeVersions();
        // Selects index 2, which the record about to be loaded, with two versions, does not have.
        choose(m_window->Ver, 2);
        // In the file %N% marks a line break, which the record holds as CR LF and the memo shows
        // as LF. Version 1 has three entries by its count, although only the first is given a
        // text.
        TestSupport::writeFile(m_dir->filePath(QStringLiteral("Tool.mod")),
                               "[version]\r\ncount=2\r\nname0=0.9.0.0\r\nname1=1.0.0.0\r\n"
                               "[debug]\r\ncount1=3\r\ntext1-0=line 1%N%line 2\r\n");
        QVERIFY(m_record->LoadRecord(QStringLiteral("Tool")));
        QCOMPARE(items(m_window->Ver), (QStringList{"0.9.0.0", "1.0.0.0"}));
        QCOMPARE(selection(), QStringLiteral("0/0"));
        QCOMPARE(m_window->panelText(6), QStringLiteral("Tool"));
        choose(m_window->Ver, 1);
        QCOMPARE(items(m_window->Debug), numbered(3));
        QCOMPARE(memo(), QStringLiteral("line 1\nline 2"));
        QCOMPARE(m_record->Versions()[1].Debugs[0].Text, QStringLiteral("line 1\r\nline 2"));
    }

    void menuButtonsPopUpAtTheCursorOrUnderByKey_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<bool>("keyboard");
        // Each ends in the one undo of a delete, after a separator.
        const QStringList verNames{"AddVer", "DelVer", "NameVer", "DateVer", "", "UndoDel"};
        const QStringList verCaptions{"追加(&A)",     "削除(&D)", "名前変更(&N)",
                                      "日付変更(&M)", "",         "元に戻す(&U)"};
        const QStringList debNames{"AddDeb", "DelDeb", "DateDeb", "", "UndoDel"};
        const QStringList debCaptions{"追加(&A)", "削除(&D)", "日付変更(&M)", "", "元に戻す(&U)"};
        QTest::newRow("version menu") << "Button1"
                                      << "VerPopup" << verNames << verCaptions << false;
        QTest::newRow("entry menu") << "Button2"
                                    << "DebPopup" << debNames << debCaptions << false;
        QTest::newRow("version menu by key") << "Button1"
                                             << "VerPopup" << verNames << verCaptions << true;
        QTest::newRow("entry menu by key") << "Button2"
                                           << "DebPopup" << debNames << debCaptions << true;
    }
    void menuButtonsPopUpAtTheCursorOrUnderByKey()
    {
        QFETCH(QString, button);
        QFETCH(QString, menu);
        QFETCH(QStringList, names);
        QFETCH(QStringList, captions);
        QFETCH(bool, keyboard);
        QList<std::pair<QMenu *, QPoint>> popped;
        // Notes the menu and the place and returns at once, where a real popup would wait for a
        // choice.
        m_window->setMenuRunner([&popped](QMenu &m, const QPoint &at) { popped.append({&m, at}); });
        // Far from the button: the menu follows the cursor, or drops under
        // the button pressed by key.
        const QPoint cursor(700, 500);
        // The position is read back at once, because the comparison below means something only if
        // the platform really moved the cursor.
        QCursor::setPos(cursor);
        QCOMPARE(QCursor::pos(), cursor);

        auto *pressed = m_window->findChild<QPushButton *>(button);
        if (keyboard)
            QTest::keyClick(pressed, Qt::Key_Space);
        else
            pressed->click();

        QCOMPARE(popped.size(), 1);
        QCOMPARE(popped[0].first->objectName(), menu);
        // For the key, the expected place is the button's lower left corner in screen coordinates;
        // for the click it is the cursor, wherever the button lies.
        QCOMPARE(popped[0].second, keyboard ? pressed->mapToGlobal(QPoint(0, pressed->height())) : cursor);
        QStringList gotNames, gotCaptions;
        for (QAction *a : popped[0].first->actions()) {
            gotNames << a->objectName();
            gotCaptions << a->text();
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotCaptions, captions);
    }

    // A key press is forgotten once the mouse presses the button.
    void aClickAfterAKeyPopsUpAtTheCursor()
    {
        QList<QPoint> popped;
        m_window->setMenuRunner([&popped](QMenu &, const QPoint &at) { popped.append(at); });
        QCursor::setPos(700, 500);
        // Leaves the button with a key press behind it. The mouse press that follows has to clear
        // that state, or the second menu would drop under the button again.
        QTest::keyClick(m_window->entryMenuButton, Qt::Key_Space);
        QTest::mouseClick(m_window->entryMenuButton, Qt::LeftButton);
        QCOMPARE(popped.size(), 2);
        QCOMPARE(popped[0],
                 m_window->entryMenuButton->mapToGlobal(QPoint(0, m_window->entryMenuButton->height())));
        QCOMPARE(popped[1], QCursor::pos());
        // Guards the test itself: if the cursor lay right at the button's corner, both places
        // would agree and the comparisons above would show nothing.
        QVERIFY(popped[1] != popped[0]);
    }

    void addVersion_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void addVersion()
    {
        QFETCH(bool, confirm);
        buildThreeVersions();
        choose(m_window->Ver, 1);
        const QString before = summary(m_record->Versions());
        // Moved after the three versions were built, so the new date can only come from asking for
        // the day when the version is added.
        m_today = QDate(2027, 1, 5);
        // Only two of the four fields are set. The others keep the 1 and the 0 the form starts
        // with, which gives 1.4.0.1000.
        m_user = [&](QDialog &) {
            m_verForm->minorField->setValue(4);
            m_verForm->buildField->setValue(1000);
            return confirm ? 1 : 2;
        };

        m_window->AddVer->trigger();

        QCOMPARE(m_dialogsRun, QList<QDialog *>{m_verForm.get()});
        if (!confirm) {
            QCOMPARE(summary(m_record->Versions()), before);
            QCOMPARE(selection(), QStringLiteral("1/0"));
            return;
        }
        // The new version goes to the end and brings one entry with the default text, both dated
        // with the moved day, while everything before it is unchanged.
        QCOMPARE(summary(m_record->Versions()),
                 before + QStringLiteral(" | 1.4.0.1000@2027-01-05[%1@2027-01-05]").arg(defaultText));
        QCOMPARE(items(m_window->Ver).last(), QStringLiteral("1.4.0.1000"));
        QCOMPARE(selection(), QStringLiteral("3/0"));
        QCOMPARE(items(m_window->Debug), numbered(1));
        QCOMPARE(memo(), defaultText);
        QCOMPARE(m_window->panelText(1), QStringLiteral("2027/01/05"));
        QCOMPARE(m_window->panelText(3), QStringLiteral("2027/01/05"));
    }

    void addVersionTwiceWithTheSameNumbers()
    {
        // Confirms without touching a field, so both versions get the form's starting numbers.
        // Equal names are allowed, and the newest of them is selected.
        m_user = [](QDialog &) {
            return 1;
        };
        m_window->AddVerClick();
        m_window->AddVerClick();
        QCOMPARE(items(m_window->Ver), (QStringList{"1.0.0.0", "1.0.0.0", "1.0.0.0"}));
        QCOMPARE(selection(), QStringLiteral("2/0"));
    }

    void deleteVersion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteVersion()
    {
        QFETCH(bool, yes);
        buildThreeVersions();
        choose(m_window->Ver, 1);
        // Selects the second entry as well, so that refusing has to keep more than the version.
        choose(m_window->Debug, 1);
        const QString before = summary(m_record->Versions());
        m_prompts.answer(yes ? Prompts::Answer::Yes : Prompts::Answer::No);

        m_window->DelVer->trigger();

        QCOMPARE(m_prompts.texts(QStringLiteral("warningYesNo")), QStringList{deleteQuestion});
        QCOMPARE(m_prompts.shown().size(), 1);
        if (!yes) {
            QCOMPARE(summary(m_record->Versions()), before);
            QCOMPARE(selection(), QStringLiteral("1/1"));
            QCOMPARE(memo(), QStringLiteral("B1"));
            return;
        }
        // After the delete the first version is selected with its first entry, not the neighbour
        // of the one removed.
        QCOMPARE(items(m_window->Ver), (QStringList{"1.0.0.0", "3.0.0.0"}));
        QCOMPARE(selection(), QStringLiteral("0/0"));
        QCOMPARE(memo(), QStringLiteral("A0"));
        QCOMPARE(m_window->panelText(1), dateText(day(-30)));
    }

    void deleteTheOnlyItemIsRefusedWithoutAQuestion_data()
    {
        QTest::addColumn<bool>("version");
        QTest::newRow("only version") << true;
        QTest::newRow("only entry") << false;
    }
    void deleteTheOnlyItemIsRefusedWithoutAQuestion()
    {
        QFETCH(bool, version);
        // The initial record has one version, which serves the first row. For the entry row
        // version 0 of the three is used: it has a single entry, while the others have more.
        if (!version) {
            buildThreeVersions();
            choose(m_window->Ver, 0);
        }
        const QString before = summary(m_record->Versions());
        const QString selected = selection();

        (version ? m_window->DelVer : m_window->DelDeb)->trigger();

        // A plain notice, with no question before it; no answer is queued here that a question
        // could take.
        QCOMPARE(m_prompts.texts(QStringLiteral("notice")), QStringList{lastOne});
        QCOMPARE(m_prompts.shown().size(), 1);
        QCOMPARE(summary(m_record->Versions()), before);
        QCOMPARE(selection(), selected);
    }

    void deleteEntry_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("second of two, yes") << 2 << true << QStringList{"B0"};
        QTest::newRow("second of two, no") << 2 << false << QStringList{"B0", "B1"};
        QTest::newRow("middle of three, yes") << 3 << true << QStringList{"C0", "C2"};
    }
    void deleteEntry()
    {
        QFETCH(int, entries);
        QFETCH(bool, yes);
        QFETCH(QStringList, texts);
        buildThreeVersions();
        // Version v of the three has v + 1 entries, so two entries means version 1 with the B
        // texts and three means version 2 with the C texts.
        const int v = entries - 1;
        choose(m_window->Ver, v);
        choose(m_window->Debug, 1);
        m_prompts.answer(yes ? Prompts::Answer::Yes : Prompts::Answer::No);

        m_window->DelDeb->trigger();

        QCOMPARE(m_prompts.texts(QStringLiteral("warningYesNo")), QStringList{deleteQuestion});
        QStringList got;
        for (const TDebug &d : m_record->Versions()[v].Debugs)
            got << d.Text;
        QCOMPARE(got, texts);
        // The entries are numbered anew without a gap: with C1 gone, C2 is listed as "No 2".
        QCOMPARE(items(m_window->Debug), numbered(int(texts.size())));
        // Deleting goes back to the first entry of the same version; refusing keeps entry 1, whose
        // text is then still texts[1].
        QCOMPARE(selection(), yes ? QStringLiteral("%1/0").arg(v) : QStringLiteral("%1/1").arg(v));
        QCOMPARE(memo(), yes ? texts[0] : texts[1]);
        QCOMPARE(m_record->Versions().size(), 3);
    }

    // The dialog offers the numbers of the version being renamed, never
    // those typed last for another one; a name of another form (read from
    // a file) leaves the dialog's own.
    void renameVersionOffersItsNumbers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Numbers>("offered");
        // 1000 is still taken as a number of the dialog, whereas 1001 two rows further down is
        // not.
        QTest::newRow("a name the dialog made") << "3.0.25.1000" << Numbers{3, 0, 25, 1000};
        QTest::newRow("zeros") << "0.0.0.0" << Numbers{0, 0, 0, 0};
        QTest::newRow("past 1000") << "3.0.0.1001" << Numbers{1, 2, 0, 0};
        QTest::newRow("three parts") << "3.0.0" << Numbers{1, 2, 0, 0};
        QTest::newRow("not a number") << "beta" << Numbers{1, 2, 0, 0};
        // Qt's own number conversion accepts a leading plus sign, so the parts have to be checked
        // more strictly than by converting them.
        QTest::newRow("a sign") << "3.+0.0.0" << Numbers{1, 2, 0, 0};
    }
    void renameVersionOffersItsNumbers()
    {
        QFETCH(QString, name);
        QFETCH(Numbers, offered);
        buildThreeVersions();
        // Numbers typed last for a version added.
        m_user = [&](QDialog &) {
            m_verForm->setNumbers({1, 2, 0, 0});
            return 1;
        };
        m_window->AddVerClick();
        TestSupport::writeFile(m_dir->filePath(QStringLiteral("Other.mod")),
                               "[version]\r\ncount=2\r\nname1=" + name.toLatin1() + "\r\n");
        QVERIFY(m_record->LoadRecord(QStringLiteral("Other")));
        choose(m_window->Ver, 1);

        Numbers seen{};
        // Reads the numbers before changing one, so seen holds what the window put into the form.
        m_user = [&](QDialog &) {
            seen = m_verForm->numbers();
            m_verForm->releaseField->setValue(7);
            return 1;
        };
        m_window->NameVer->trigger();

        QCOMPARE(seen, offered);
        offered[2] = 7;
        QCOMPARE(
            m_record->Versions()[1].Name,
            QStringLiteral("%1.%2.%3.%4").arg(offered[0]).arg(offered[1]).arg(offered[2]).arg(offered[3]));
        QCOMPARE(selection(), QStringLiteral("1/0"));
    }

    void renameVersionCancelledChangesNothing()
    {
        buildThreeVersions();
        choose(m_window->Ver, 1);
        const QString before = summary(m_record->Versions());
        // The field is changed before cancelling, so the test fails if the form's numbers are used
        // without looking at the result.
        m_user = [&](QDialog &) {
            m_verForm->releaseField->setValue(7);
            return 2;
        };
        m_window->NameVerClick();
        QCOMPARE(summary(m_record->Versions()), before);
        QCOMPARE(selection(), QStringLiteral("1/0"));
    }

    void addEntryOnTheThirdVersion()
    {
        buildThreeVersions();
        choose(m_window->Ver, 2);
        choose(m_window->Debug, 1);
        const QString versionDate = m_window->panelText(1);
        // The new entry takes this day, while the version keeps its own date.
        m_today = QDate(2027, 2, 1);

        m_window->AddDeb->trigger();

        QCOMPARE(m_dialogsRun.size(), 0);
        QCOMPARE(m_prompts.shown().size(), 0);
        QCOMPARE(items(m_window->Debug), numbered(4));
        // The entry is added at the end, as index 3, not behind the selected index 1.
        QCOMPARE(selection(), QStringLiteral("2/3"));
        QCOMPARE(memo(), defaultText);
        QCOMPARE(m_window->panelText(3), QStringLiteral("2027/02/01"));
        QCOMPARE(m_window->panelText(1), versionDate);
        QCOMPARE(m_record->Versions()[2].Debugs.size(), 4);
        QCOMPARE(m_record->Versions()[1].Debugs.size(), 2);
        // The memo has the keyboard, the default text selected: typing replaces it.
        QCOMPARE(m_window->focusWidget(), m_window->Document);
        QCOMPARE(m_window->Document->textCursor().selectedText(), defaultText);
        type(m_window->Document, QStringLiteral("new"));
        QCOMPARE(m_record->Versions()[2].Debugs[3].Text, QStringLiteral("new"));
        QCOMPARE(m_record->Versions()[2].Debugs[1].Text, QStringLiteral("C1"));
    }

    // A text longer than the memo shows gets a scroll bar; a short one none.
    void memoScrollsALongText_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("two lines") << 2 << false;
        // The panels are 95 high in a window of the starting height, too little for fourteen lines
        // of the memo's text.
        QTest::newRow("a 14-line stack trace") << 14 << true;
    }
    void memoScrollsALongText()
    {
        QFETCH(int, lines);
        QFETCH(bool, scrolls);
        QStringList text;
        for (int i = 1; i <= lines; ++i)
            text << QStringLiteral("  at frame %1").arg(i);
        m_record->SetDebugText(0, 0, text.join(QStringLiteral("\r\n")));
        m_window->RefreshView(Mode::first, Mode::first);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The scroll bar comes and goes with the layout, which runs on events after the window is
        // shown, so the state is polled.
        QTRY_COMPARE(m_window->Document->verticalScrollBar()->isVisible(), scrolls);
        QCOMPARE(m_window->Document->verticalScrollBar()->maximum() > 0, scrolls);
    }

    // The window's height: dragged at the edge away from the bar, kept
    // within the screen, never under its own.
    void windowHeight_data()
    {
        QTest::addColumn<int>("barTop");
        QTest::addColumn<int>("drag");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("top");
        // The height grows by the drag, 134 + 100 = 234, while the edge at the bar stays at 32.
        QTest::newRow("bar above, dragged down") << 0 << 100 << 234 << 32;
        // 134 - 50 would be 84, so the height stops at the 134 the window starts with.
        QTest::newRow("bar above, dragged up") << 0 << -50 << 134 << 32;
        // The screen has 768 rows and the bar takes 32 of them, which leaves 736 at most.
        QTest::newRow("bar above, past the screen") << 0 << 2000 << 736 << 32;
        // Below the window the bar holds the lower edge at 736, so dragging up by 100 makes it 234
        // high and moves its top to 502.
        QTest::newRow("bar below, dragged up") << 736 << -100 << 234 << 736 - 234;
        QTest::newRow("bar below, dragged down") << 736 << 60 << 134 << 736 - 134;
    }
    void windowHeight()
    {
        QFETCH(int, barTop);
        QFETCH(int, drag);
        QFETCH(int, height);
        QFETCH(int, top);
        TMainBody &w = *m_window;
        // Shown at the other edge first: the grip follows the bar.
        w.placeAgainstBar(barTop > 0 ? 0 : 736, 32, QRect(0, 0, 1024, 768));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.placeAgainstBar(barTop, 32, QRect(0, 0, 1024, 768));
        QCOMPARE(w.height(), 134);
        auto *grip = w.findChild<QWidget *>(QStringLiteral("heightGrip"));
        QVERIFY(grip);
        // Along the edge away from the bar, across the window.
        QCOMPARE(grip->geometry().width(), w.width());
        // A top of 0 means the grip lies along the window's upper edge, which is right only when
        // the bar is below.
        QCOMPARE(grip->geometry().top() == 0, barTop > 0);
        QCOMPARE(grip->cursor().shape(), Qt::SizeVerCursor);
        const QPoint at(500, 2);
        QTest::mousePress(grip, Qt::LeftButton, {}, at);
        QTest::mouseMove(grip, at + QPoint(0, drag));
        QTest::mouseRelease(grip, Qt::LeftButton, {}, at + QPoint(0, drag));
        QCOMPARE(w.height(), height);
        QCOMPARE(w.geometry().top(), top);
    }

    void changeVersionDate_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void changeVersionDate()
    {
        QFETCH(bool, confirm);
        buildThreeVersions();
        choose(m_window->Ver, 1);
        choose(m_window->Debug, 1);
        m_calForm->setDate(QDate(2000, 1, 1)); // left from an earlier showing
        QDate offered;
        m_user = [&](QDialog &) {
            // Read before another date is picked, so offered is what the window put into the
            // calendar.
            offered = m_calForm->CCal->selectedDate();
            m_calForm->CCal->setSelectedDate(QDate(2025, 3, 14));
            return confirm ? 1 : 2;
        };

        m_window->DateVer->trigger();

        QCOMPARE(m_dialogsRun, QList<QDialog *>{m_calForm.get()});
        // The version's own date has to replace the one left in the form, also when the dialog is
        // then cancelled.
        QCOMPARE(offered, day(-19));
        const QDate expected = confirm ? QDate(2025, 3, 14) : day(-19);
        QCOMPARE(m_record->Versions()[1].Date, expected);
        QCOMPARE(m_window->panelText(1), dateText(expected));
        QCOMPARE(selection(), QStringLiteral("1/1"));
        // Version and entry dates are separate: B1 is selected throughout and keeps day(-6).
        QCOMPARE(m_record->Versions()[1].Debugs[1].Date, day(-6));
    }

    // An entry whose date was missing in its file opens at day zero.
    void changeEntryDate()
    {
        // There is no date0-1 line, so entry 1 is read without a date while its neighbour has one.
        TestSupport::writeFile(m_dir->filePath(QStringLiteral("Tool.mod")),
                               "[version]\r\ncount=1\r\nname0=1.0.0.0\r\ndate0=2026/11/02\r\n"
                               "[debug]\r\ncount0=2\r\ntext0-0=a\r\ndate0-0=2026/11/03\r\ntext0-1=b\r\n");
        QVERIFY(m_record->LoadRecord(QStringLiteral("Tool")));
        choose(m_window->Debug, 1);
        QDate offered;
        m_user = [&](QDialog &) {
            offered = m_calForm->date();
            m_calForm->CCal->setSelectedDate(QDate(2026, 11, 20));
            return 1;
        };

        m_window->DateDeb->trigger();

        QCOMPARE(offered, QDate(1899, 12, 30));
        QCOMPARE(m_record->Versions()[0].Debugs[1].Date, QDate(2026, 11, 20));
        // The other entry of the version keeps the date from the file.
        QCOMPARE(m_record->Versions()[0].Debugs[0].Date, QDate(2026, 11, 3));
        QCOMPARE(m_window->panelText(3), QStringLiteral("2026/11/20"));
        QCOMPARE(selection(), QStringLiteral("0/1"));
    }

    void changeEntryDateCancelled()
    {
        buildThreeVersions();
        choose(m_window->Ver, 2);
        choose(m_window->Debug, 2);
        const QString before = summary(m_record->Versions());
        // Picks a date and then cancels. C2 has to keep day(-10 + 6 + 2), which is day(-2).
        m_user = [&](QDialog &) {
            m_calForm->CCal->setSelectedDate(QDate(2020, 2, 29));
            return 2;
        };
        m_window->DateDebClick();
        QCOMPARE(summary(m_record->Versions()), before);
        QCOMPARE(m_window->panelText(3), dateText(day(-2)));
        QCOMPARE(selection(), QStringLiteral("2/2"));
    }

    // Without the test's runner the dialogs run modally as in the program.
    void commandsRunTheRealDialogs()
    {
        m_window->setDialogRunner([](QDialog &dialog) { return dialog.exec(); });
        // exec() does not return until the dialog closes, so the user's keys are queued
        // beforehand. The timer fires in the event loop that exec() runs, when the dialog is
        // already there.
        QTimer::singleShot(0, m_verForm.get(), [this] {
            // One step up takes the first number from 1 to 2, and Return in the form confirms,
            // which gives 2.0.0.0.
            QTest::keyClick(m_verForm->majorField, Qt::Key_Up);
            QTest::keyClick(m_verForm.get(), Qt::Key_Return);
        });
        m_window->AddVerClick();
        QCOMPARE(items(m_window->Ver), (QStringList{"1.0.0.0", "2.0.0.0"}));

        QTimer::singleShot(0, m_calForm.get(), [this] {
            m_calForm->CCal->setSelectedDate(QDate(2026, 12, 1));
            // Escape closes the calendar unconfirmed, so version 1 keeps the day on which it was
            // added.
            QTest::keyClick(m_calForm.get(), Qt::Key_Escape);
        });
        m_window->DateVerClick();
        QCOMPARE(m_record->Versions()[1].Date, m_today);
        QVERIFY(!m_calForm->isVisible());
    }

    // Destroying the window saves the record; a failure shows the error box.
    void destructionSavesTheRecord()
    {
        m_record->SetDebugText(0, 0, QStringLiteral("保存"));
        m_window->FormDestroy();
        m_window.reset();
        // The file is named after the application name, which here is still the initial one.
        const QByteArray saved =
            TestSupport::readFile(m_dir->filePath(QStringLiteral("新規アプリケーション.mod")));
        // The file holds code page 932 bytes, so the expected line is encoded the same way before
        // it is searched for.
        QVERIFY(saved.contains(Cp932::encode(QStringLiteral("text0-0=保存"))));
        QVERIFY(m_prompts.shown().isEmpty());
    }

    // A failed save at the end loses nothing: the record goes to a rescue
    // file and the error box says where.
    void failedSaveAtDestructionLeavesARescueCopy()
    {
        m_record->setAppName(QStringLiteral("Tool"));
        m_record->SetDebugText(0, 0, QStringLiteral("救出"));
        const QString file = m_dir->filePath(QStringLiteral("Tool.mod"));
        // The file has to exist beforehand, because the save is made to fail by taking away the
        // permission to write to it.
        TestSupport::writeFile(file, "[version]\r\ncount=1\r\n");
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        const QString rescue = m_dir->filePath(QStringLiteral("rescue"));
        m_window->setRescueFolders({rescue});

        m_window->FormDestroy();
        m_window.reset();

        // The failed save must leave the old content whole, neither emptied nor half written.
        QCOMPARE(TestSupport::readFile(file), QByteArray("[version]\r\ncount=1\r\n"));
        // The test does not fix the rescue file's name. It takes the single file found in the
        // folder, which also shows that the folder was created.
        const QStringList copies = QDir(rescue).entryList(QDir::Files);
        QCOMPARE(copies.size(), 1);
        const QString copy = QDir(rescue).filePath(copies.first());
        QVERIFY(TestSupport::readFile(copy).contains(Cp932::encode(QStringLiteral("text0-0=救出"))));
        const QStringList errors = m_prompts.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        // The box names the file that could not be written first, with CR LF behind that line, and
        // then gives the path of the copy.
        QVERIFY2(errors[0].startsWith(file + QStringLiteral(" に書き込めません\r\n")), qPrintable(errors[0]));
        QVERIFY2(errors[0].contains(copy), qPrintable(errors[0]));
    }

    void failedSaveAndRescueAreBothReported()
    {
        const QString file = m_dir->filePath(QStringLiteral("新規アプリケーション.mod"));
        TestSupport::writeFile(file, "");
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        // This path is an ordinary file, so no folder can be made beneath it and the rescue fails
        // as well.
        const QString blocked = m_dir->filePath(QStringLiteral("blocked"));
        TestSupport::writeFile(blocked, "a file where the folder should be");
        m_window->setRescueFolders({blocked + QStringLiteral("/rescue")});

        m_window->FormDestroy();
        m_window.reset();

        // Both failures come in one box, the save first and the rescue on the line after it, not
        // in two boxes one after the other.
        QCOMPARE(m_prompts.texts(QStringLiteral("error")),
                 QStringList{file + QStringLiteral(" に書き込めません\r\n記録を退避できませんでした。")});
    }
};

QB_TEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"
