#include "KeepOffTaskbar.h"
#include "TestMain.h"
#include "TitleBar.h"
#include "X11AppBar.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>

// After Qt: Xlib-style names in xcb would clash with Qt's.
#include "XcbProbe.h"

#include <memory>

// The bar as the window manager sees it, read on a connection of the
// test's own, against panels the test makes itself.
class TestDock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void edgeFromPanels_data();
    void edgeFromPanels();
    void reservationGivenBack();
    void everyWindowSkipsTaskbar();
    void openRaisesAndPutAwayHides();
    void tooltipOnTheInactiveBar();
    void followsADockThatMoves();
    void topPanelThatGoesAway();
    void openOnTheCurrentDesktop();

private:
    void makePanel(char edge, std::uint32_t size);

    std::unique_ptr<XcbProbe> m_x;
    std::vector<xcb_window_t> m_panels;
    std::unique_ptr<AppBar> m_appBar;
    QRect m_screen;
};

void TestDock::makePanel(char edge, std::uint32_t size)
{
    m_panels.push_back(m_x->makePanel(edge, size));
}

void TestDock::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_x = std::make_unique<XcbProbe>();
    QVERIFY(m_x->connected());
    // A busy machine can take a while to start the window manager.
    QTRY_VERIFY_WITH_TIMEOUT(m_x->windowManagerRunning(), 30000);
    m_appBar = makeAppBar();
    QVERIFY(dynamic_cast<X11AppBar *>(m_appBar.get()));
    m_screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(m_screen, QRect(0, 0, 1024, 768));
}

void TestDock::cleanupTestCase()
{
    m_appBar.reset();
    m_x.reset();
}

void TestDock::cleanup()
{
    for (const xcb_window_t w : m_panels)
        xcb_destroy_window(m_x->connection(), w);
    m_panels.clear();
    xcb_flush(m_x->connection());
    QTRY_COMPARE(m_x->workArea(), QList<uint>({0, 0, 1024, 768}));
}

void TestDock::edgeFromPanels_data()
{
    QTest::addColumn<QString>("panels");
    QTest::addColumn<int>("y");
    QTest::addColumn<QList<uint>>("strut");
    QTest::addColumn<QList<uint>>("workArea");
    QTest::newRow("bottom panel") << QStringLiteral("B") << 0
                                  << QList<uint>{0, 0, 32, 0, 0, 0, 0, 0, 0, 1023, 0, 0}
                                  << QList<uint>{0, 32, 1024, 768 - 32 - 40};
    QTest::newRow("top panel") << QStringLiteral("T") << 736
                               << QList<uint>{0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 1023}
                               << QList<uint>{0, 40, 1024, 768 - 40 - 32};
    // Right below the top panel, never over it.
    QTest::newRow("top and bottom panels")
        << QStringLiteral("TB") << 40 << QList<uint>{0, 0, 72, 0, 0, 0, 0, 0, 0, 1023, 0, 0}
        << QList<uint>{0, 72, 1024, 768 - 72 - 40};
    // A top-level window with a strut that is no client of the window
    // manager, which leaves it out of the work area too: t is such a one.
    QTest::newRow("top panel that is no client")
        << QStringLiteral("t") << 736 << QList<uint>{0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 1023}
        << QList<uint>{0, 0, 1024, 768 - 32};
    QTest::newRow("no panel") << QString() << 0 << QList<uint>{0, 0, 32, 0, 0, 0, 0, 0, 0, 1023, 0, 0}
                              << QList<uint>{0, 32, 1024, 768 - 32};
}

void TestDock::edgeFromPanels()
{
    QFETCH(QString, panels);
    QFETCH(int, y);
    QFETCH(QList<uint>, strut);
    QFETCH(QList<uint>, workArea);
    for (const QChar edge : panels)
        m_panels.push_back(m_x->makePanel(char(edge.toUpper().unicode()), 40, edge.isUpper()));
    const QList<uint> fullScreen{0, 0, 1024, 768};
    if (panels.contains(QLatin1Char('T')) || panels.contains(QLatin1Char('B')))
        QTRY_VERIFY(m_x->workArea() != fullScreen);

    TTitleBar bar(*m_appBar);
    bar.FormCreate(QGuiApplication::primaryScreen());
    const auto w = xcb_window_t(bar.winId());
    QTRY_VERIFY(m_x->viewable(w));

    QCOMPARE(bar.barTop(), y);
    QTRY_COMPARE(m_x->geometryOnRoot(w), QRect(0, y, 1024, 32));
    QCOMPARE(m_x->prop32(w, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM),
             std::vector<std::uint32_t>{m_x->atom("_NET_WM_WINDOW_TYPE_DOCK")});
    const auto partial = m_x->prop32(w, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL);
    QCOMPARE(QList<uint>(partial.begin(), partial.end()), strut);
    const auto four = m_x->prop32(w, "_NET_WM_STRUT", XCB_ATOM_CARDINAL);
    QCOMPARE(QList<uint>(four.begin(), four.end()), strut.mid(0, 4));
    QCOMPARE(m_x->prop32(w, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), std::vector<std::uint32_t>{0xFFFFFFFF});
    QTRY_COMPARE(m_x->workArea(), workArea);
    QVERIFY(m_x->hasState(w, "_NET_WM_STATE_ABOVE"));
    QVERIFY(m_x->hasState(w, "_NET_WM_STATE_SKIP_TASKBAR"));
    // Found by its name whichever of the two a tool reads.
    QCOMPARE(m_x->text(w, "WM_NAME"), QByteArray("Quillbar"));
    QCOMPARE(m_x->text(w, "_NET_WM_NAME"), QByteArray("Quillbar"));
    // Qt's own idea of the place agrees once the window manager is done.
    QTRY_COMPARE(bar.pos(), QPoint(0, y));
}

void TestDock::reservationGivenBack()
{
    makePanel('B', 40);
    QTRY_COMPARE(m_x->workArea(), QList<uint>({0, 0, 1024, 728}));
    {
        TTitleBar bar(*m_appBar);
        bar.FormCreate(QGuiApplication::primaryScreen());
        QTRY_COMPARE(m_x->workArea(), QList<uint>({0, 32, 1024, 768 - 72}));
        // Hiding and showing again keeps the bar on every desktop.
        bar.hide();
        bar.show();
        QTRY_VERIFY(m_x->viewable(xcb_window_t(bar.winId())));
        QTRY_COMPARE(m_x->prop32(xcb_window_t(bar.winId()), "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL),
                     std::vector<std::uint32_t>{0xFFFFFFFF});
        QTRY_COMPARE(m_x->workArea(), QList<uint>({0, 32, 1024, 768 - 72}));
    }
    QTRY_COMPARE(m_x->workArea(), QList<uint>({0, 0, 1024, 728}));
}

// A dock without a strut that moves to the other edge after the bar docked
// changes neither the client list nor the work area: its move must tell.
// One that slides off the screen to hide itself still holds its edge.
void TestDock::followsADockThatMoves()
{
    const xcb_window_t dock = m_x->makeDock(QRect(362, 720, 300, 48));
    m_panels.push_back(dock);
    // Put in place once the window manager has taken it on, which may
    // place it elsewhere.
    QTRY_VERIFY(m_x->clients().contains(dock));
    m_x->move(dock, QPoint(362, 720));
    QTRY_COMPARE(m_x->geometryOnRoot(dock), QRect(362, 720, 300, 48));
    TTitleBar bar(*m_appBar);
    bar.FormCreate(QGuiApplication::primaryScreen());
    const auto w = xcb_window_t(bar.winId());
    QTRY_COMPARE(m_x->geometryOnRoot(w), QRect(0, 0, 1024, 32));
    // The changes the bar's own mapping makes on the root are over, so only
    // the dock's move can tell.
    QTRY_VERIFY(m_x->clients().contains(w));
    QTest::qWait(300);

    m_x->move(dock, QPoint(362, 0));
    QTRY_COMPARE(m_x->geometryOnRoot(dock), QRect(362, 0, 300, 48));
    QTRY_COMPARE(m_x->geometryOnRoot(w), QRect(0, 736, 1024, 32));
    QCOMPARE(bar.barTop(), 736);

    m_x->move(dock, QPoint(362, -60));
    QTRY_COMPARE(m_x->geometryOnRoot(dock), QRect(362, -60, 300, 48));
    QTest::qWait(300);
    QCOMPARE(m_x->geometryOnRoot(w), QRect(0, 736, 1024, 32));
    QCOMPARE(bar.barTop(), 736);
}

// The bar docked under a top panel goes back to the top edge when that
// panel goes, although its own strip still reaches as deep as before.
void TestDock::topPanelThatGoesAway()
{
    makePanel('T', 40);
    makePanel('B', 40);
    QTRY_COMPARE(m_x->workArea(), QList<uint>({0, 40, 1024, 768 - 80}));
    TTitleBar bar(*m_appBar);
    bar.FormCreate(QGuiApplication::primaryScreen());
    const auto w = xcb_window_t(bar.winId());
    QTRY_COMPARE(m_x->geometryOnRoot(w), QRect(0, 40, 1024, 32));
    QTRY_COMPARE(m_x->workArea(), QList<uint>({0, 72, 1024, 768 - 72 - 40}));

    xcb_destroy_window(m_x->connection(), m_panels.front());
    m_panels.erase(m_panels.begin());
    xcb_flush(m_x->connection());
    QTRY_COMPARE(m_x->geometryOnRoot(w), QRect(0, 0, 1024, 32));
    const auto partial = m_x->prop32(w, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL);
    QCOMPARE(QList<uint>(partial.begin(), partial.end()),
             (QList<uint>{0, 0, 32, 0, 0, 0, 0, 0, 0, 1023, 0, 0}));
    QTRY_COMPARE(m_x->workArea(), QList<uint>({0, 32, 1024, 768 - 32 - 40}));
}

// "▼" on the second desktop shows the main window there, where it was
// put away on the first.
void TestDock::openOnTheCurrentDesktop()
{
    TTitleBar bar(*m_appBar);
    bar.FormCreate(QGuiApplication::primaryScreen());
    QWidget mainBody(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    mainBody.setGeometry(0, 32, 1024, 134);
    bar.setMainWindow(&mainBody);
    const auto mainId = xcb_window_t(mainBody.winId());
    const auto barId = xcb_window_t(bar.winId());
    const auto current = [this] {
        return m_x->prop32(m_x->root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
    };
    QTRY_VERIFY(m_x->viewable(barId));
    bar.OpenClick();
    QTRY_VERIFY(m_x->viewable(mainId));
    bar.PutAwayClick();
    QTRY_VERIFY(!m_x->viewable(mainId));

    QVERIFY(m_x->prop32(m_x->root(), "_NET_NUMBER_OF_DESKTOPS", XCB_ATOM_CARDINAL).at(0) >= 2);
    m_x->switchDesktop(1);
    QTRY_COMPARE(current(), std::vector<std::uint32_t>{1});
    QTRY_VERIFY(m_x->viewable(barId));
    bar.OpenClick();
    QTRY_VERIFY(m_x->viewable(mainId));
    QCOMPARE(current(), std::vector<std::uint32_t>{1});
    // And stays with the user to the next desktop.
    m_x->switchDesktop(2);
    QTRY_COMPARE(current(), std::vector<std::uint32_t>{2});
    QTest::qWait(200);
    QVERIFY(m_x->viewable(mainId));
    m_x->switchDesktop(0);
    QTRY_COMPARE(current(), std::vector<std::uint32_t>{0});
}

void TestDock::everyWindowSkipsTaskbar()
{
    KeepOffTaskbar keeper(*m_appBar);
    TTitleBar bar(*m_appBar);
    bar.FormCreate(QGuiApplication::primaryScreen());
    QWidget mainBody(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    mainBody.setGeometry(0, 32, 1024, 134);
    bar.setMainWindow(&mainBody);
    QDialog dialog(&mainBody);
    dialog.setWindowTitle(QStringLiteral("日付の選択"));

    const auto skips = [this](QWidget &w) {
        const auto id = xcb_window_t(w.winId());
        return m_x->viewable(id) && m_x->hasState(id, "_NET_WM_STATE_SKIP_TASKBAR") &&
               m_x->hasState(id, "_NET_WM_STATE_SKIP_PAGER");
    };
    QTRY_VERIFY(skips(bar));
    bar.OpenClick();
    QTRY_VERIFY(skips(mainBody));
    bar.PutAwayClick();
    QTRY_VERIFY(!m_x->viewable(xcb_window_t(mainBody.winId())));
    bar.OpenClick();
    QTRY_VERIFY(skips(mainBody));
    dialog.show();
    QTRY_VERIFY(skips(dialog));
    dialog.hide();

    // A modal message box, looked at while it is open.
    bool boxSkipped = false;
    QTimer::singleShot(0, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        QTRY_VERIFY(skips(*box));
        boxSkipped = true;
        static_cast<QDialog *>(box)->done(0);
    });
    QMessageBox::information(&mainBody, QStringLiteral("Quillbar"), QStringLiteral("保存しました。"));
    QVERIFY(boxSkipped);
}

void TestDock::openRaisesAndPutAwayHides()
{
    TTitleBar bar(*m_appBar);
    bar.FormCreate(QGuiApplication::primaryScreen());
    QWidget mainBody(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    mainBody.setGeometry(0, 32, 1024, 134);
    bar.setMainWindow(&mainBody);
    const auto mainId = xcb_window_t(mainBody.winId());

    QTest::mouseClick(bar.Open, Qt::LeftButton);
    QTRY_VERIFY(m_x->viewable(mainId));
    QTRY_COMPARE(m_x->geometryOnRoot(mainId), QRect(0, 32, 1024, 134));

    // Another window over it; "▼" on the shown window brings it back up.
    QWidget other;
    other.setGeometry(0, 40, 600, 300);
    other.show();
    other.activateWindow();
    const auto otherId = xcb_window_t(other.winId());
    const auto stackIndex = [this](xcb_window_t w) {
        const auto order = m_x->prop32(m_x->root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
        return int(std::find(order.begin(), order.end(), w) - order.begin());
    };
    QTRY_VERIFY(m_x->viewable(otherId) && stackIndex(otherId) > stackIndex(mainId));
    QTest::mouseClick(bar.Open, Qt::LeftButton);
    QTRY_VERIFY(stackIndex(mainId) > stackIndex(otherId));
    QVERIFY(m_x->viewable(mainId));

    QTest::mouseClick(bar.PutAway, Qt::LeftButton);
    QTRY_VERIFY(!m_x->viewable(mainId));
    QVERIFY(m_x->viewable(xcb_window_t(bar.winId())));
    // Put away twice: nothing changes.
    QTest::mouseClick(bar.PutAway, Qt::LeftButton);
    QVERIFY(!mainBody.isVisible());
}

void TestDock::tooltipOnTheInactiveBar()
{
    TTitleBar bar(*m_appBar);
    bar.FormCreate(QGuiApplication::primaryScreen());
    QTRY_VERIFY(m_x->viewable(xcb_window_t(bar.winId())));
    QVERIFY(!bar.isActiveWindow());
    QCursor::setPos(bar.disk->mapToGlobal(bar.disk->rect().center()));
    QCursor::setPos(bar.disk->mapToGlobal(bar.disk->rect().center() + QPoint(3, 1)));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("ディスク容量"));
    QToolTip::hideText();
}

QB_TEST_MAIN(TestDock)

#include "tst_dock.moc"
