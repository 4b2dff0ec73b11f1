#include "KeepOffTaskbar.h"
#include "TitleBar.h"
#include "UiSetup.h"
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
#include <xcb/xcb.h>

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

private:
    xcb_atom_t atom(const char *name);
    std::vector<std::uint32_t> prop32(xcb_window_t w, const char *name, xcb_atom_t type);
    QList<uint> workArea();
    QRect geometryOnRoot(xcb_window_t w);
    bool viewable(xcb_window_t w);
    bool hasState(xcb_window_t w, const char *state);
    // A dock window reserving `size` pixels at one edge ('T' or 'B').
    xcb_window_t makePanel(char edge, std::uint32_t size);

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    std::vector<xcb_window_t> m_panels;
    std::unique_ptr<AppBar> m_appBar;
    QRect m_screen;
};

xcb_atom_t TestDock::atom(const char *name)
{
    auto *reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t a = reply->atom;
    free(reply);
    return a;
}

std::vector<std::uint32_t> TestDock::prop32(xcb_window_t w, const char *name, xcb_atom_t type)
{
    auto *reply = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, atom(name), type, 0, 64), nullptr);
    std::vector<std::uint32_t> v;
    if (reply && reply->format == 32) {
        const auto *d = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        v.assign(d, d + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return v;
}

QList<uint> TestDock::workArea()
{
    // The first desktop's; the bar is on all of them.
    const auto all = prop32(m_root, "_NET_WORKAREA", XCB_ATOM_CARDINAL);
    return QList<uint>(all.begin(), all.begin() + std::min<std::size_t>(all.size(), 4));
}

QRect TestDock::geometryOnRoot(xcb_window_t w)
{
    auto *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr);
    auto *t = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, w, m_root, 0, 0), nullptr);
    const QRect r = g && t ? QRect(t->dst_x, t->dst_y, g->width, g->height) : QRect();
    free(g);
    free(t);
    return r;
}

bool TestDock::viewable(xcb_window_t w)
{
    auto *a = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
    const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return v;
}

bool TestDock::hasState(xcb_window_t w, const char *state)
{
    const auto states = prop32(w, "_NET_WM_STATE", XCB_ATOM_ATOM);
    return std::find(states.begin(), states.end(), atom(state)) != states.end();
}

xcb_window_t TestDock::makePanel(char edge, std::uint32_t size)
{
    const xcb_window_t w = xcb_generate_id(m_c);
    const int y = edge == 'T' ? 0 : 768 - int(size);
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_root, 0, int16_t(y), 1024, uint16_t(size), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &dock);
    std::uint32_t strut[12] = {};
    if (edge == 'T') {
        strut[2] = size;
        strut[9] = 1023;
    } else {
        strut[3] = size;
        strut[11] = 1023;
    }
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                        12, strut);
    xcb_map_window(m_c, w);
    xcb_flush(m_c);
    m_panels.push_back(w);
    return w;
}

void TestDock::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_c = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(m_c));
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    // A busy machine can take a while to start the window manager.
    QTRY_VERIFY_WITH_TIMEOUT(!prop32(m_root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty(), 30000);
    m_appBar = makeAppBar();
    QVERIFY(dynamic_cast<X11AppBar *>(m_appBar.get()));
    m_screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(m_screen, QRect(0, 0, 1024, 768));
}

void TestDock::cleanupTestCase()
{
    m_appBar.reset();
    if (m_c)
        xcb_disconnect(m_c);
}

void TestDock::cleanup()
{
    for (const xcb_window_t w : m_panels)
        xcb_destroy_window(m_c, w);
    m_panels.clear();
    xcb_flush(m_c);
    QTRY_COMPARE(workArea(), QList<uint>({0, 0, 1024, 768}));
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
    QTest::newRow("top and bottom panels")
        << QStringLiteral("TB") << 0 << QList<uint>{0, 0, 32, 0, 0, 0, 0, 0, 0, 1023, 0, 0}
        << QList<uint>{0, 40, 1024, 768 - 80};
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
        makePanel(char(edge.unicode()), 40);
    const QList<uint> fullScreen{0, 0, 1024, 768};
    if (!panels.isEmpty())
        QTRY_VERIFY(this->workArea() != fullScreen);

    TTitleBar bar(*m_appBar);
    bar.FormCreate(QGuiApplication::primaryScreen());
    const auto w = xcb_window_t(bar.winId());
    QTRY_VERIFY(viewable(w));

    QCOMPARE(bar.barTop(), y);
    QTRY_COMPARE(geometryOnRoot(w), QRect(0, y, 1024, 32));
    QCOMPARE(prop32(w, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM),
             std::vector<std::uint32_t>{atom("_NET_WM_WINDOW_TYPE_DOCK")});
    const auto partial = prop32(w, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL);
    QCOMPARE(QList<uint>(partial.begin(), partial.end()), strut);
    const auto four = prop32(w, "_NET_WM_STRUT", XCB_ATOM_CARDINAL);
    QCOMPARE(QList<uint>(four.begin(), four.end()), strut.mid(0, 4));
    QCOMPARE(prop32(w, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), std::vector<std::uint32_t>{0xFFFFFFFF});
    QTRY_COMPARE(this->workArea(), workArea);
    QVERIFY(hasState(w, "_NET_WM_STATE_ABOVE"));
    QVERIFY(hasState(w, "_NET_WM_STATE_SKIP_TASKBAR"));
    // Qt's own idea of the place agrees once the window manager is done.
    QTRY_COMPARE(bar.pos(), QPoint(0, y));
}

void TestDock::reservationGivenBack()
{
    makePanel('B', 40);
    QTRY_COMPARE(workArea(), QList<uint>({0, 0, 1024, 728}));
    {
        TTitleBar bar(*m_appBar);
        bar.FormCreate(QGuiApplication::primaryScreen());
        QTRY_COMPARE(workArea(), QList<uint>({0, 32, 1024, 768 - 72}));
        // Hiding and showing again keeps the bar on every desktop.
        bar.hide();
        bar.show();
        QTRY_VERIFY(viewable(xcb_window_t(bar.winId())));
        QTRY_COMPARE(prop32(xcb_window_t(bar.winId()), "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL),
                     std::vector<std::uint32_t>{0xFFFFFFFF});
        QTRY_COMPARE(workArea(), QList<uint>({0, 32, 1024, 768 - 72}));
    }
    QTRY_COMPARE(workArea(), QList<uint>({0, 0, 1024, 728}));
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
        return viewable(id) && hasState(id, "_NET_WM_STATE_SKIP_TASKBAR") &&
               hasState(id, "_NET_WM_STATE_SKIP_PAGER");
    };
    QTRY_VERIFY(skips(bar));
    bar.OpenClick();
    QTRY_VERIFY(skips(mainBody));
    bar.PutAwayClick();
    QTRY_VERIFY(!viewable(xcb_window_t(mainBody.winId())));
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
    QTRY_VERIFY(viewable(mainId));
    QTRY_COMPARE(geometryOnRoot(mainId), QRect(0, 32, 1024, 134));

    // Another window over it; "▼" on the shown window brings it back up.
    QWidget other;
    other.setGeometry(0, 40, 600, 300);
    other.show();
    other.activateWindow();
    const auto otherId = xcb_window_t(other.winId());
    const auto stackIndex = [this](xcb_window_t w) {
        const auto order = prop32(m_root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
        return int(std::find(order.begin(), order.end(), w) - order.begin());
    };
    QTRY_VERIFY(viewable(otherId) && stackIndex(otherId) > stackIndex(mainId));
    QTest::mouseClick(bar.Open, Qt::LeftButton);
    QTRY_VERIFY(stackIndex(mainId) > stackIndex(otherId));
    QVERIFY(viewable(mainId));

    QTest::mouseClick(bar.PutAway, Qt::LeftButton);
    QTRY_VERIFY(!viewable(mainId));
    QVERIFY(viewable(xcb_window_t(bar.winId())));
    // Put away twice: nothing changes.
    QTest::mouseClick(bar.PutAway, Qt::LeftButton);
    QVERIFY(!mainBody.isVisible());
}

void TestDock::tooltipOnTheInactiveBar()
{
    TTitleBar bar(*m_appBar);
    bar.FormCreate(QGuiApplication::primaryScreen());
    QTRY_VERIFY(viewable(xcb_window_t(bar.winId())));
    QVERIFY(!bar.isActiveWindow());
    QCursor::setPos(bar.disk->mapToGlobal(bar.disk->rect().center()));
    QCursor::setPos(bar.disk->mapToGlobal(bar.disk->rect().center() + QPoint(3, 1)));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("ディスク容量"));
    QToolTip::hideText();
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    UiSetup::setUpJapaneseUi(app);
    TestDock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dock.moc"
