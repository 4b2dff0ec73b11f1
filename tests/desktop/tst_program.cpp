#include "About.h"
#include "AppInput.h"
#include "CalDialog.h"
#include "Cp932.h"
#include "FileDialog.h"
#include "KeepOffTaskbar.h"
#include "MainForm.h"
#include "Output.h"
#include "Program.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "TitleBar.h"
#include "VerDialog.h"
#include "X11AppBar.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "XcbProbe.h"

namespace {

// The real docking, with a note of what had happened by the time the strip
// was given back.
class WatchedAppBar : public AppBar
{
public:
    explicit WatchedAppBar(AppBar &real) : m_real(real) {}
    std::function<void()> onRelease;
    int released = 0;

    std::vector<PanelStrut> panels(std::uintptr_t own) override { return m_real.panels(own); }
    void reserve(std::uintptr_t w, const DockPlacement &p) override { m_real.reserve(w, p); }
    void keepOffTaskbar(std::uintptr_t w, bool everyDesktop) override
    {
        m_real.keepOffTaskbar(w, everyDesktop);
    }
    void release(std::uintptr_t w) override
    {
        ++released;
        if (onRelease)
            onRelease();
        m_real.release(w);
    }

private:
    AppBar &m_real;
};

// Every widget in the order Qt creates them, noted as each QWidget comes
// into being, before the constructor of its own class runs.
class CreationWatch : public QObject
{
public:
    CreationWatch() { qApp->installEventFilter(this); }
    QList<QPointer<QObject>> created;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Create && watched->isWidgetType())
            created << watched;
        return false;
    }
};

} // namespace

// The whole program under a window manager: its windows, the clock between
// them, and its end by the bar's "×".
class TestProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void windowsCreatedInOrder();
    void mainWindowDropsDownAgainstTheBar();
    void mainWindowRisesAboveABottomBar();
    void everyWindowSkipsTaskbar();
    void clockReachesBarAndStatusBar();
    void endByCloseSavesThenReleases();
    void sessionEndAsksForTheEnd();
    void exitMenuEndsLikeClose();
    void startupRegistrationWritesAutostartEntry();
    void windowHeightKeptForTheNextStart();

private:
    bool skipsTaskbar(QWidget &w);

    std::unique_ptr<XcbProbe> m_x;
    std::unique_ptr<AppBar> m_x11;
    std::unique_ptr<WatchedAppBar> m_appBar;
    std::unique_ptr<KeepOffTaskbar> m_keeper;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Program> m_program;
    // The registration goes to a folder of the test's own.
    QTemporaryDir m_config;
};

bool TestProgram::skipsTaskbar(QWidget &w)
{
    const auto id = xcb_window_t(w.winId());
    return m_x->viewable(id) && m_x->hasState(id, "_NET_WM_STATE_SKIP_TASKBAR");
}

void TestProgram::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    QApplication::setQuitOnLastWindowClosed(false);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_x = std::make_unique<XcbProbe>();
    QVERIFY(m_x->connected());
    QTRY_VERIFY_WITH_TIMEOUT(m_x->windowManagerRunning(), 30000);
    m_x11 = makeAppBar();
    m_appBar = std::make_unique<WatchedAppBar>(*m_x11);
    m_keeper = std::make_unique<KeepOffTaskbar>(*m_appBar);
}

void TestProgram::cleanupTestCase()
{
    m_keeper.reset();
    m_appBar.reset();
    m_x11.reset();
    m_x.reset();
}

void TestProgram::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_program = std::make_unique<Program>(m_dir->path(), *m_appBar);
    m_program->start(QGuiApplication::primaryScreen());
    QTRY_VERIFY(m_x->viewable(xcb_window_t(m_program->TitleBar()->winId())));
}

void TestProgram::cleanup()
{
    m_program.reset();
    m_dir.reset();
    // Every test leaves the screen as it found it.
    QTRY_COMPARE(m_x->workArea(), QList<uint>({0, 0, 1024, 768}));
}

void TestProgram::windowsCreatedInOrder()
{
    // A program of the test's own, watched from before its first window,
    // started once the strip of the one before is given back: a strip still
    // in the work area would read as a panel at the top.
    m_program.reset();
    QTRY_COMPARE(m_x->workArea(), QList<uint>({0, 0, 1024, 768}));
    CreationWatch watch;
    m_program = std::make_unique<Program>(m_dir->path(), *m_appBar);
    m_program->start(QGuiApplication::primaryScreen());

    Program &p = *m_program;
    const QList<QWidget *> windows{p.TitleBar(), p.MainBody(),   p.FileForm(),  p.CalForm(),
                                   p.VerForm(),  p.OutSetForm(), p.InputForm(), p.AboutBox()};
    for (QWidget *w : windows) {
        QVERIFY(w);
        QVERIFY2(w->isWindow(), qPrintable(w->objectName()));
    }
    const QStringList order{"TitleBar", "MainBody",   "FileForm",  "CalForm",
                            "VerForm",  "OutSetForm", "InputForm", "AboutBox"};
    QStringList created;
    for (const QPointer<QObject> &o : std::as_const(watch.created))
        if (o && windows.contains(qobject_cast<QWidget *>(o.data())))
            created << o->objectName();
    QCOMPARE(created, order);

    // Only the bar shows at start.
    QVERIFY(p.TitleBar()->isVisible());
    for (QWidget *w : windows.mid(1))
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    QCOMPARE(p.TitleBar()->barTop(), 0);

    QStringList destroyed;
    for (QWidget *w : windows)
        connect(w, &QObject::destroyed, this, [&destroyed, name = w->objectName()] { destroyed << name; });
    m_program.reset();
    QStringList reversed(order.crbegin(), order.crend());
    QCOMPARE(destroyed, reversed);
}

void TestProgram::mainWindowDropsDownAgainstTheBar()
{
    TTitleBar &bar = *m_program->TitleBar();
    TMainBody &main = *m_program->MainBody();
    const auto mainId = xcb_window_t(main.winId());
    QTest::mouseClick(bar.Open, Qt::LeftButton);
    QTRY_VERIFY(m_x->viewable(mainId));
    // Directly below the 32-pixel bar, as wide as the screen.
    QTRY_COMPARE(m_x->geometryOnRoot(mainId), QRect(0, 32, 1024, main.height()));
    QTest::mouseClick(bar.PutAway, Qt::LeftButton);
    QTRY_VERIFY(!m_x->viewable(mainId));
    QTest::mouseClick(bar.Open, Qt::LeftButton);
    QTRY_VERIFY(m_x->viewable(mainId));
    QTRY_COMPARE(m_x->geometryOnRoot(mainId), QRect(0, 32, 1024, main.height()));
}

void TestProgram::mainWindowRisesAboveABottomBar()
{
    // A panel at the top sends the bar to the bottom edge.
    m_program.reset();
    const xcb_window_t panel = m_x->makePanel('T', 40);
    QTRY_COMPARE(m_x->prop32(m_x->root(), "_NET_WORKAREA", XCB_ATOM_CARDINAL).at(1), 40u);

    m_program = std::make_unique<Program>(m_dir->path(), *m_appBar);
    m_program->start(QGuiApplication::primaryScreen());
    TTitleBar &bar = *m_program->TitleBar();
    TMainBody &main = *m_program->MainBody();
    QCOMPARE(bar.barTop(), 768 - 32);
    QTRY_COMPARE(m_x->geometryOnRoot(xcb_window_t(bar.winId())), QRect(0, 736, 1024, 32));
    QTest::mouseClick(bar.Open, Qt::LeftButton);
    const auto mainId = xcb_window_t(main.winId());
    QTRY_VERIFY(m_x->viewable(mainId));
    // Directly above the bar.
    QTRY_COMPARE(m_x->geometryOnRoot(mainId), QRect(0, 736 - main.height(), 1024, main.height()));
    // Qt agrees, so anything placed from it lands right.
    QTRY_COMPARE(main.pos(), QPoint(0, 736 - main.height()));
    QTRY_COMPARE(main.mapToGlobal(QPoint(0, 0)), QPoint(0, 736 - main.height()));

    m_program.reset();
    xcb_destroy_window(m_x->connection(), panel);
    xcb_flush(m_x->connection());
    QTRY_COMPARE(m_x->prop32(m_x->root(), "_NET_WORKAREA", XCB_ATOM_CARDINAL).at(1), 0u);
}

void TestProgram::everyWindowSkipsTaskbar()
{
    Program &p = *m_program;
    QTRY_VERIFY(skipsTaskbar(*p.TitleBar()));
    p.TitleBar()->OpenClick();
    QTRY_VERIFY(skipsTaskbar(*p.MainBody()));
    for (QWidget *dialog : QList<QWidget *>{p.FileForm(), p.CalForm(), p.VerForm(), p.OutSetForm(),
                                            p.InputForm(), p.AboutBox()}) {
        dialog->show();
        QTRY_VERIFY2(skipsTaskbar(*dialog), qPrintable(dialog->objectName()));
        dialog->hide();
        QTRY_VERIFY(!m_x->viewable(xcb_window_t(dialog->winId())));
    }
}

void TestProgram::clockReachesBarAndStatusBar()
{
    TTitleBar &bar = *m_program->TitleBar();
    TMainBody &main = *m_program->MainBody();
    QTRY_VERIFY(bar.DatePanel->text() != QStringLiteral("20XX/XX/XX"));
    // The next second reaches both, the same text.
    const QString first = bar.DatePanel->text();
    QTRY_VERIFY(bar.DatePanel->text() != first);
    QTRY_COMPARE(main.panelText(5), bar.DatePanel->text());
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d( \\d{1,2}:\\d\\d:\\d\\d)?$"))
                .match(bar.DatePanel->text())
                .hasMatch());
    QVERIFY2(QRegularExpression(QStringLiteral("^ *-?\\d+\\.\\d\\d GB / *-?\\d+\\.\\d\\d GB$"))
                 .match(bar.disk->text())
                 .hasMatch(),
             qPrintable(bar.disk->text()));
}

void TestProgram::endByCloseSavesThenReleases()
{
    TMainBody &main = *m_program->MainBody();
    m_program->TitleBar()->OpenClick();
    main.Document->selectAll();
    main.Document->insertPlainText(QStringLiteral("落ちる前に保存"));
    const QString recordFile = m_dir->path() + QStringLiteral("/新規アプリケーション.mod");
    bool savedBeforeRelease = false;
    m_appBar->onRelease = [&] {
        savedBeforeRelease = QFile::exists(recordFile);
    };
    const int releasedBefore = m_appBar->released;

    QSignalSpy ending(m_program.get(), &Program::terminateRequested);
    QTest::mouseClick(m_program->TitleBar()->destroyButton, Qt::LeftButton);
    QCOMPARE(ending.size(), 1);
    QVERIFY(!QFile::exists(recordFile)); // nothing is saved before the end

    m_program->finish();
    m_program.reset();
    m_appBar->onRelease = nullptr;
    QVERIFY(savedBeforeRelease);
    QCOMPARE(m_appBar->released, releasedBefore + 1);
    QVERIFY(QFile::exists(recordFile));
    QVERIFY(
        Cp932::decode(TestSupport::readFile(recordFile)).contains(QStringLiteral("text0-0=落ちる前に保存")));
    QTRY_COMPARE(m_x->prop32(m_x->root(), "_NET_WORKAREA", XCB_ATOM_CARDINAL).at(1), 0u);
}

void TestProgram::sessionEndAsksForTheEnd()
{
    // What Qt does when the session manager ends the session: a quit, which
    // asks every window to close. The bar turns it into the program's end.
    QSignalSpy ending(m_program.get(), &Program::terminateRequested);
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    QCOMPARE(ending.size(), 1);
    QVERIFY(m_program->TitleBar()->isVisible());
    QVERIFY(m_program->TitleBar()->internalWinId());
}

void TestProgram::exitMenuEndsLikeClose()
{
    // Something typed, so the end has a record to save.
    m_program->MainBody()->Document->selectAll();
    m_program->MainBody()->Document->insertPlainText(QStringLiteral("typed"));
    QSignalSpy ending(m_program.get(), &Program::terminateRequested);
    m_program->MainBody()->ExitClick();
    QCOMPARE(ending.size(), 1);
    const QString recordFile = m_dir->path() + QStringLiteral("/新規アプリケーション.mod");
    bool savedBeforeRelease = false;
    m_appBar->onRelease = [&] {
        savedBeforeRelease = QFile::exists(recordFile);
    };
    m_program->finish();
    m_program.reset();
    m_appBar->onRelease = nullptr;
    QVERIFY(savedBeforeRelease);
}

void TestProgram::startupRegistrationWritesAutostartEntry()
{
    const QString entry =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/Quillbar.desktop");
    QFile::remove(entry);
    m_program->TitleBar()->OpenClick();

    // Answer the question with "はい(&Y)", then the notice with "OK".
    QStringList clicks{QStringLiteral("はい(&Y)"), QStringLiteral("OK")};
    QStringList asked;
    int offCentre = 0;
    int ticksShown = 0;
    int worst = 0;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || clicks.isEmpty() || !box->isVisible())
            return;
        // Centred on the screen, not over the wide main window; the window
        // manager gets a second to put it there.
        offCentre =
            (box->frameGeometry().center() - box->screen()->availableGeometry().center()).manhattanLength();
        if (offCentre > 4 && ++ticksShown < 50)
            return;
        ticksShown = 0;
        worst = std::max(worst, offCentre);
        asked << box->text();
        for (QAbstractButton *b : box->buttons())
            if (b->text() == clicks.first()) {
                clicks.removeFirst();
                b->click();
                return;
            }
    });
    answerer.start(20);
    m_program->MainBody()->RegisterStartupClick();
    answerer.stop();

    QCOMPARE(asked.size(), 2);
    QVERIFY2(worst <= 4, qPrintable(QString::number(worst)));
    QVERIFY(QFile::exists(entry));
    QVERIFY(TestSupport::readFile(entry).contains(QCoreApplication::applicationFilePath().toUtf8()));
}

void TestProgram::windowHeightKeptForTheNextStart()
{
    const QString settings = m_dir->filePath(QStringLiteral("Quillbar.ini"));
    const auto restart = [this] {
        m_program = std::make_unique<Program>(m_dir->path(), *m_appBar);
        m_program->start(QGuiApplication::primaryScreen());
    };
    // Unchanged: no settings file is made for it.
    const int own = m_program->MainBody()->height();
    m_program->finish();
    m_program.reset();
    QVERIFY(!QFile::exists(settings));

    restart();
    m_program->MainBody()->setWindowHeight(300);
    m_program->finish();
    m_program.reset();
    QCOMPARE(TestSupport::readFile(settings), QByteArray("[window]\r\nheight=300\r\n"));

    // Read back; a run that leaves it alone leaves the file's bytes alone.
    TestSupport::writeFile(settings, "[report]\r\nscope=1\r\n[window]\r\nheight = 300 \r\n");
    restart();
    QCOMPARE(m_program->MainBody()->height(), 300);
    m_program->finish();
    m_program.reset();
    QCOMPARE(TestSupport::readFile(settings),
             QByteArray("[report]\r\nscope=1\r\n[window]\r\nheight = 300 \r\n"));

    // Changed again: that one line changes.
    restart();
    m_program->MainBody()->setWindowHeight(200);
    m_program->finish();
    m_program.reset();
    QCOMPARE(TestSupport::readFile(settings),
             QByteArray("[report]\r\nscope=1\r\n[window]\r\nheight=200\r\n"));

    // Not a height, or less than the window's own: the window's own.
    for (const QByteArray &stored : {QByteArray("tall"), QByteArray("50")}) {
        TestSupport::writeFile(settings, "[window]\r\nheight=" + stored + "\r\n");
        restart();
        QCOMPARE(m_program->MainBody()->height(), own);
        m_program->finish();
        m_program.reset();
    }
    restart();
}

QB_TEST_MAIN(TestProgram)

#include "tst_program.moc"
