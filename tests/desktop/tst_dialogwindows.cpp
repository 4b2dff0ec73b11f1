#include "Cp932.h"
#include "KeepOffTaskbar.h"
#include "MainForm.h"
#include "Program.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "TitleBar.h"
#include "X11AppBar.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "XcbProbe.h"

#include <functional>

// The program's dialogs under a real window manager (openbox): the keyboard
// after each one closes, a dialog minimised while it waits, the bar's
// buttons while one waits.
class TestDialogWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void focusReturnsToTheMainWindow_data();
    void focusReturnsToTheMainWindow();
    void minimisedDialogComesBack_data();
    void minimisedDialogComesBack();
    void dropDownBringsTheWaitingDialogForward();
    void endWhileADialogWaitsSaves();

private:
    void dialogRows();
    xcb_window_t activeWindow()
    {
        const auto active = m_x->prop32(m_x->root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return active.empty() ? 0 : active.front();
    }
    TMainBody &main() { return *m_program->MainBody(); }
    xcb_window_t mainId() { return xcb_window_t(main().winId()); }
    // Runs the command; once its dialog is up and the window manager has
    // made it the active window, whileOpen plays the user, who closes it.
    // The title of the dialog seen; empty when none came up.
    QString runWithDialog(const QByteArray &command, const std::function<void(QDialog &)> &whileOpen);
    void minimise(xcb_window_t w);
    // A click through the window system, which a modal window can block.
    void clickOnBar(QPushButton *button)
    {
        QWidget &bar = *m_program->TitleBar();
        QTest::mouseClick(bar.windowHandle(), Qt::LeftButton, {},
                          button->mapTo(&bar, button->rect().center()));
    }
    // Escape; the about box, which Escape leaves open, takes Enter.
    static void escape(QDialog &dialog)
    {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        if (dialog.isVisible())
            QTest::keyClick(&dialog, Qt::Key_Return);
    }

    std::unique_ptr<XcbProbe> m_x;
    std::unique_ptr<AppBar> m_x11;
    std::unique_ptr<KeepOffTaskbar> m_keeper;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Program> m_program;
};

void TestDialogWindows::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_x = std::make_unique<XcbProbe>();
    QVERIFY(m_x->connected());
    QTRY_VERIFY_WITH_TIMEOUT(m_x->windowManagerRunning(), 30000);
    m_x11 = makeAppBar();
    m_keeper = std::make_unique<KeepOffTaskbar>(*m_x11);
}

void TestDialogWindows::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_program = std::make_unique<Program>(m_dir->path(), *m_x11);
    m_program->start(QGuiApplication::primaryScreen());
    QTest::mouseClick(m_program->TitleBar()->Open, Qt::LeftButton);
    QTRY_COMPARE(activeWindow(), mainId());
}

void TestDialogWindows::cleanup()
{
    m_program.reset();
    m_dir.reset();
}

QString TestDialogWindows::runWithDialog(const QByteArray &command,
                                         const std::function<void(QDialog &)> &whileOpen)
{
    QString seen;
    int ticks = 0;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !seen.isEmpty())
            return;
        // Five seconds for the window manager to hand it the keyboard.
        if (activeWindow() != xcb_window_t(dialog->winId()) && ++ticks < 250)
            return;
        seen = dialog->windowTitle();
        whileOpen(*dialog);
    });
    user.start(20);
    QMetaObject::invokeMethod(&main(), command.constData());
    return seen;
}

void TestDialogWindows::minimise(xcb_window_t w)
{
    // What a minimise button or xdotool's windowminimize asks for.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = m_x->atom("WM_CHANGE_STATE");
    message.data.data32[0] = 3; // IconicState
    xcb_send_event(m_x->connection(), false, m_x->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(m_x->connection());
}

void TestDialogWindows::dialogRows()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("twoEntries");
    QTest::addColumn<QString>("title");
    // The program's own dialogs stand in the middle of the screen.
    QTest::addColumn<bool>("centred");
    QTest::newRow("information") << QByteArray("InformationClick") << false
                                 << QStringLiteral("アプリケーション情報") << true;
    QTest::newRow("output settings") << QByteArray("OutputSettingsClick") << false
                                     << QStringLiteral("出力設定") << true;
    QTest::newRow("about") << QByteArray("AboutClick") << false << QStringLiteral("バージョン情報") << true;
    QTest::newRow("chooser") << QByteArray("OpenClick") << false << QStringLiteral("アプリケーション選択")
                             << true;
    QTest::newRow("version") << QByteArray("AddVerClick") << false << QStringLiteral("バージョン名の設定")
                             << true;
    QTest::newRow("date") << QByteArray("DateVerClick") << false << QStringLiteral("日付の選択") << true;
    QTest::newRow("report file") << QByteArray("OutputClick") << false << QString() << false;
    QTest::newRow("notice") << QByteArray("DelVerClick") << false << QStringLiteral("Quillbar") << false;
    QTest::newRow("question") << QByteArray("DelDebClick") << true << QStringLiteral("警告") << false;
    QTest::newRow("name input") << QByteArray("RenameClick") << false
                                << QStringLiteral("アプリケーション名入力") << false;
}

void TestDialogWindows::focusReturnsToTheMainWindow_data()
{
    dialogRows();
}

void TestDialogWindows::focusReturnsToTheMainWindow()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, twoEntries);
    QFETCH(QString, title);
    QFETCH(bool, centred);
    if (twoEntries)
        main().AddDebClick();
    QPoint offCentre;
    const QString seen = runWithDialog(command, [&](QDialog &dialog) {
        offCentre =
            m_x->geometryOnRoot(xcb_window_t(dialog.winId())).center() - QRect(0, 0, 1024, 768).center();
        escape(dialog);
    });
    QVERIFY(!seen.isEmpty());
    if (centred)
        QVERIFY2(offCentre.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
    if (!title.isEmpty())
        QCOMPARE(seen, title);
    QTRY_COMPARE(activeWindow(), mainId());
    QTRY_COMPARE(QGuiApplication::focusWindow(), main().windowHandle());
    QVERIFY(main().focusWidget());
}

void TestDialogWindows::minimisedDialogComesBack_data()
{
    dialogRows();
}

void TestDialogWindows::minimisedDialogComesBack()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, twoEntries);
    if (twoEntries)
        main().AddDebClick();
    std::vector<std::uint32_t> hints;
    bool cameBack = false;
    const QString seen = runWithDialog(command, [&](QDialog &dialog) {
        const auto id = xcb_window_t(dialog.winId());
        hints = m_x->prop32(id, "_MOTIF_WM_HINTS", m_x->atom("_MOTIF_WM_HINTS"));
        // Asked as a taskbar asks (openbox refuses it, as the hints say;
        // the minimise button it draws all the same does minimise), then
        // minimised as that button leaves it.
        minimise(id);
        dialog.setWindowState(Qt::WindowMinimized);
        // Back on screen and given the keyboard again, the main window with it.
        for (int tick = 0; tick < 250 && !cameBack; ++tick) {
            QTest::qWait(20);
            cameBack = !dialog.isMinimized() && m_x->viewable(id) &&
                       !m_x->hasState(id, "_NET_WM_STATE_HIDDEN") && m_x->viewable(mainId()) &&
                       !m_x->hasState(mainId(), "_NET_WM_STATE_HIDDEN") && activeWindow() == id;
        }
        escape(dialog);
    });
    QVERIFY(!seen.isEmpty());
    // flags, functions, decorations: the functions are given, and minimise
    // is not among them.
    QVERIFY(hints.size() >= 3);
    QVERIFY(hints[0] & 1u);
    QCOMPARE(hints[1] & (1u | 8u), 0u);
    QVERIFY(cameBack);
    QTRY_COMPARE(activeWindow(), mainId());
}

void TestDialogWindows::dropDownBringsTheWaitingDialogForward()
{
    TTitleBar &bar = *m_program->TitleBar();
    bool hidden = false;
    bool forward = false;
    const QString seen = runWithDialog("AboutClick", [&](QDialog &dialog) {
        // The bar is not blocked by the dialog: "▲" puts the main window away.
        clickOnBar(bar.PutAway);
        for (int tick = 0; tick < 250 && !hidden; ++tick) {
            QTest::qWait(20);
            hidden = !m_x->viewable(mainId());
        }
        clickOnBar(bar.Open);
        for (int tick = 0; tick < 250 && !forward; ++tick) {
            QTest::qWait(20);
            forward = m_x->viewable(mainId()) && activeWindow() == xcb_window_t(dialog.winId());
        }
        escape(dialog);
    });
    QCOMPARE(seen, QStringLiteral("バージョン情報"));
    QVERIFY(hidden);
    QVERIFY(forward);
    QTRY_COMPARE(activeWindow(), mainId());
}

void TestDialogWindows::endWhileADialogWaitsSaves()
{
    main().Document->selectAll();
    main().Document->insertPlainText(QStringLiteral("ダイアログの間に終了"));
    // As the program's loop does: the end stops every loop, the dialog's too.
    connect(
        m_program.get(), &Program::terminateRequested, qApp, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    QString seen;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !seen.isEmpty())
            return;
        seen = dialog->windowTitle();
        clickOnBar(m_program->TitleBar()->destroyButton);
    });
    user.start(20);
    QTimer::singleShot(0, &main(), &TMainBody::AddVerClick);
    // A guard only: the end comes long before.
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    user.stop();
    QCOMPARE(seen, QStringLiteral("バージョン名の設定"));
    // No version was added by the dialog that never answered.
    QCOMPARE(m_program->record().Versions().size(), 1);
    m_program->finish();
    m_program.reset();
    const QString recordFile = m_dir->path() + QStringLiteral("/新規アプリケーション.mod");
    QVERIFY(Cp932::decode(TestSupport::readFile(recordFile))
                .contains(QStringLiteral("text0-0=ダイアログの間に終了")));
}

QB_TEST_MAIN(TestDialogWindows)

#include "tst_dialogwindows.moc"
