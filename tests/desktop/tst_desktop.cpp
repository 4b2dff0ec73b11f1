/*
 * Checks the bar's docking arithmetic, clock and disk captions, window, and handling of signals
 * and abrupt exits, with Qt Test. The docking part feeds panel struts and work areas through plain
 * functions: strips are read from the work area, joined with announced panels, turned into insets
 * on one screen, then into an edge and a placement. Clock cases inject their own time and disk
 * readings, and window cases pass a FakeAppBar that records calls, so results can be compared
 * exactly. Signal cases change the handling of real process signals and check that it is put back.
 */
#include "BarClock.h"
#include "DiskSpace.h"
#include "DisplayPlatform.h"
#include "DockEdge.h"
#include "EndOnSignals.h"
#include "FakeAppBar.h"
#include "KeepOffTaskbar.h"
#include "SaveOnAbruptExit.h"
#include "TestMain.h"
#include "TitleBar.h"
#include "X11AppBar.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>

// Lets the data tables hold these types as columns, so addColumn can store them and QFETCH can
// read them back.
Q_DECLARE_METATYPE(std::vector<PanelStrut>)
Q_DECLARE_METATYPE(DockEdge)
Q_DECLARE_METATYPE(DisplayPlatform)

namespace {

using Strut = std::array<std::uint32_t, 12>;

// Builds a strut with depth at one edge and no span set. The tests below count on such a strut
// running along the whole edge: in insetsOnScreens the top strip reaches both upper screens.
// Another letter than L, R, T or B gives an empty strut.
PanelStrut panelAt(char edge, long size = 30)
{
    PanelStrut p;
    switch (edge) {
    case 'L':
        p.left = size;
        break;
    case 'R':
        p.right = size;
        break;
    case 'T':
        p.top = size;
        break;
    case 'B':
        p.bottom = size;
        break;
    }
    return p;
}

// Left, right, top, bottom.
PanelStrut stripsOf(const QList<int> &reach)
{
    // Reads four entries without checking, so the list must have at least four. The spans keep
    // their defaults.
    PanelStrut p;
    p.left = reach[0], p.right = reach[1], p.top = reach[2], p.bottom = reach[3];
    return p;
}

// The way back from stripsOf, in the same order. Only the depths are kept; spans are dropped, so
// two struts that differ in their spans alone compare equal through this.
QList<int> reachOf(const PanelStrut &p)
{
    return {int(p.left), int(p.right), int(p.top), int(p.bottom)};
}

// Fills the first entries of a twelve-entry strut: depths at 0 to 3 (left, right, top, bottom),
// then a start and end for each edge in the same order, so the top's span is at 8 and 9 and the
// bottom's at 10 and 11.
Strut strutOf(const QList<uint> &fourEdges)
{
    // The braces zero all twelve entries, so those past the end of the given list stay 0. The copy
    // does not check its length: the list may have at most twelve.
    Strut s{};
    std::copy(fourEdges.begin(), fourEdges.end(), s.begin());
    return s;
}

// 1073741824 bytes. Being a qint64 constant, it makes products such as 1234 * GB come out in 64
// bits.
constexpr qint64 GB = qint64(1) << 30;

// Leaves the text source as ClockSources makes it, so the clock formats with its DateText. A case
// that wants another format sets the text member on the result.
ClockSources sources(std::function<QDateTime()> now, std::function<DiskSpace()> disk)
{
    ClockSources s;
    s.now = std::move(now);
    s.disk = std::move(disk);
    return s;
}

// A fixed locale, so that the expected date strings do not depend on the locale of the machine
// running the tests.
const DateText japanese{QLocale(QLocale::Japanese, QLocale::Japan)};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is no test
// itself: it fills the table for the slot of the same name, which then runs once for each row.
class TestDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void edgeForPanels_data();
    void edgeForPanels();
    void insetsOnScreens_data();
    void insetsOnScreens();
    void platformInWaylandSessions_data();
    void platformInWaylandSessions();
    void workAreaStrips_data();
    void workAreaStrips();
    void topPanelThatGoesAway();
    void hiddenStrips_data();
    void hiddenStrips();
    void checkedStrips_data();
    void checkedStrips();
    void placement_data();
    void placement();
    void gigabyteFigure_data();
    void gigabyteFigure();
    void diskCaptionOfFailedQueries();
    void diskSpaceOfMissingPath();
    void diskSpaceOfRealVolume();
    void diskSpaceFollowsCurrentDirectory();
    void clockText_data();
    void clockText();
    void unchangedTextTouchesNothing();
    void changedTextRefreshesInOrder();
    void minuteFormatChangesOncePerMinute();
    void realRunShowsEverySecondOnce();
    void attachedTimerTicksAndRearms();
    void ticksDuringModalDialog();
    void barLayout();
    void barTooltipsOnlyOnFigureAndButtons();
    void barColoursAndFonts();
    void barDocksBeforeShowing_data();
    void barDocksBeforeShowing();
    void barReleasesOnDestruction();
    void barFollowsTheScreen();
    void noDockingOffX11();
    void openAndPutAway();
    void closingTheBarAsksToEnd();
    void everyWindowKeptOffTaskbar();
    void abruptExitSavesOnceWhileArmed();
    void signalsEndNormally_data();
    void signalsEndNormally();
    void ignoredSignalsStayIgnored();
};

// The rule these rows spell out: with a panel at the bottom, or no panel at all, the bar goes to
// the top, inset by the deepest top strip. With panels at the top, left or right but none at the
// bottom, it goes to the bottom with inset 0.
void TestDesktop::edgeForPanels_data()
{
    QTest::addColumn<std::vector<PanelStrut>>("panels");
    QTest::addColumn<DockEdge>("edge");
    QTest::addColumn<int>("inset");
    QTest::newRow("none") << std::vector<PanelStrut>{} << DockEdge::Top << 0;
    QTest::newRow("bottom") << std::vector{panelAt('B')} << DockEdge::Top << 0;
    QTest::newRow("top") << std::vector{panelAt('T')} << DockEdge::Bottom << 0;
    QTest::newRow("left") << std::vector{panelAt('L')} << DockEdge::Bottom << 0;
    QTest::newRow("right") << std::vector{panelAt('R')} << DockEdge::Bottom << 0;
    QTest::newRow("empty strut") << std::vector{PanelStrut{}} << DockEdge::Top << 0;
    // Several panels: the top one is never covered.
    QTest::newRow("top and bottom: below the top one")
        << std::vector{panelAt('T', 24), panelAt('B')} << DockEdge::Top << 24;
    // Strips at one edge overlap rather than stack, so the inset is the larger depth, 40, and not
    // the sum 64.
    QTest::newRow("two at the top, one at the bottom: below the deeper")
        << std::vector{panelAt('T', 24), panelAt('B'), panelAt('T', 40)} << DockEdge::Top << 40;
    QTest::newRow("top, left and right")
        << std::vector{panelAt('L'), panelAt('T'), panelAt('R')} << DockEdge::Bottom << 0;
    QTest::newRow("left then bottom") << std::vector{panelAt('L'), panelAt('B')} << DockEdge::Top << 0;
    QTest::newRow("left, bottom and top")
        << std::vector{panelAt('L'), panelAt('B'), panelAt('T', 20)} << DockEdge::Top << 20;
    // The work area and the panel's own strut name the same strip.
    QTest::newRow("one panel seen twice")
        << std::vector{panelAt('T', 24), panelAt('T', 24)} << DockEdge::Bottom << 0;
    // Strips along another screen (this one is 0..1023 wide).
    PanelStrut otherTop = panelAt('T', 40);
    // Spans are inclusive. This one starts at 1024, one pixel past this screen's last column 1023,
    // so the strip does not touch the screen and must not count.
    otherTop.topStart = 1024;
    otherTop.topEnd = 2047;
    PanelStrut otherBottom = panelAt('B', 40);
    otherBottom.bottomStart = 1024;
    otherBottom.bottomEnd = 2047;
    QTest::newRow("top panel on the other screen") << std::vector{otherTop} << DockEdge::Top << 0;
    // With the other screen's bottom panel left out, only the top one remains, and the bar goes to
    // the bottom. Were it counted, the answer would be the top with an inset of 30.
    QTest::newRow("bottom panel on the other screen, top one here")
        << std::vector{otherBottom, panelAt('T')} << DockEdge::Bottom << 0;
    // The span 1000 to 1100 shares only columns 1000 to 1023 with this screen. A partial overlap
    // counts with the full depth of 30.
    PanelStrut edgeShared = panelAt('T', 30);
    edgeShared.topStart = 1000;
    edgeShared.topEnd = 1100;
    QTest::newRow("top panel reaching into this screen")
        << std::vector{edgeShared, panelAt('B')} << DockEdge::Top << 30;
}

// Uses one rectangle as both screen and root, so that depths measured from the root's edges are
// also depths on the screen.
void TestDesktop::edgeForPanels()
{
    QFETCH(std::vector<PanelStrut>, panels);
    QFETCH(DockEdge, edge);
    QFETCH(int, inset);
    const BarRect screen{0, 0, 1024, 768};
    // The parentheses around the DockSpot keep the comma inside its braces from being taken as a
    // separator of the macro's arguments.
    QCOMPARE(dockSpot(insetsOnScreen(panels, screen, screen)), (DockSpot{edge, inset}));
}

void TestDesktop::insetsOnScreens_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QList<int>>("insets"); // left, right, top, bottom
    // Two 1920x1080 screens side by side, and a 1280x1024 one below the
    // left; root 3840x2104. The panels: a 30 strip across the top of the
    // root, one of 50 at the bottom of the lower screen (from the root's
    // bottom), and one of 60 at the right of the right-hand screen.
    QTest::newRow("left") << QRect(0, 0, 1920, 1080) << QList<int>{0, 0, 30, 0};
    // The right strip covers columns 3780 to 3839 and rows 0 to 1079, so this screen alone has it.
    // The bottom strip covers rows 2054 to 2103, counted up from the root's bottom at 2104, and
    // this screen ends at row 1079.
    QTest::newRow("right") << QRect(1920, 0, 1920, 1080) << QList<int>{0, 60, 30, 0};
    // The top strip ends at row 29, far above this screen, and the right strip begins at column
    // 3780, while this screen ends at 1279. Only the bottom strip is left.
    QTest::newRow("lower") << QRect(0, 1080, 1280, 1024) << QList<int>{0, 0, 0, 50};
}

// Struts are measured from the edges of the root, not of the screen. insetsOnScreen therefore has
// to work out how far each strip reaches into the one screen, and whether its span meets it.
void TestDesktop::insetsOnScreens()
{
    QFETCH(QRect, screen);
    QFETCH(QList<int>, insets);
    // No span is set, so this strip runs across the whole root and reaches both upper screens,
    // unlike the two below, which are limited to one screen's side.
    PanelStrut top = panelAt('T', 30);
    PanelStrut bottom = panelAt('B', 50);
    bottom.bottomStart = 0;
    bottom.bottomEnd = 1279;
    PanelStrut right = panelAt('R', 60);
    right.rightStart = 0;
    right.rightEnd = 1079;
    const ScreenInsets got = insetsOnScreen(
        {top, bottom, right}, {screen.x(), screen.y(), screen.width(), screen.height()}, {0, 0, 3840, 2104});
    QCOMPARE((QList<int>{int(got.left), int(got.right), int(got.top), int(got.bottom)}), insets);
}

// The rule behind the rows: a non-empty platform choice by the user wins. Otherwise a Wayland
// socket or a session type of wayland, in any case of letters, means X11 when there is an X
// display and NoX11Server when there is none. Sessions without either sign are left as chosen.
void TestDesktop::platformInWaylandSessions_data()
{
    QTest::addColumn<QByteArray>("qpa");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<DisplayPlatform>("platform");
    const auto asChosen = DisplayPlatform::AsChosen;
    QTest::newRow("X11 session") << QByteArray() << QByteArray() << QByteArray("x11") << QByteArray(":0")
                                 << asChosen;
    QTest::newRow("no session type") << QByteArray() << QByteArray() << QByteArray() << QByteArray(":0")
                                     << asChosen;
    QTest::newRow("Wayland with XWayland") << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland")
                                           << QByteArray(":1") << DisplayPlatform::X11;
    QTest::newRow("Wayland socket alone") << QByteArray() << QByteArray("wayland-1") << QByteArray()
                                          << QByteArray(":0") << DisplayPlatform::X11;
    QTest::newRow("session type alone")
        << QByteArray() << QByteArray() << QByteArray("Wayland") << QByteArray(":0") << DisplayPlatform::X11;
    QTest::newRow("Wayland without XWayland")
        << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray()
        << DisplayPlatform::NoX11Server;
    QTest::newRow("user chose Wayland") << QByteArray("wayland") << QByteArray("wayland-0")
                                        << QByteArray("wayland") << QByteArray(":0") << asChosen;
    QTest::newRow("user chose a platform, no X") << QByteArray("wayland") << QByteArray("wayland-0")
                                                 << QByteArray("wayland") << QByteArray() << asChosen;
    // An empty but non-null choice must count like an unset one, so the Wayland socket decides
    // here.
    QTest::newRow("empty choice is none") << QByteArray("") << QByteArray("wayland-0") << QByteArray()
                                          << QByteArray(":0") << DisplayPlatform::X11;
    QTest::newRow("tty, nothing at all")
        << QByteArray() << QByteArray() << QByteArray("tty") << QByteArray() << asChosen;
}

// The four values go in as arguments in the order choice, Wayland socket, session type, X display,
// so no row has to alter the environment of the test process.
void TestDesktop::platformInWaylandSessions()
{
    QFETCH(QByteArray, qpa);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, display);
    QFETCH(DisplayPlatform, platform);
    QCOMPARE(displayPlatform({qpa, wayland, session, display}), platform);
}

// A strip is the gap between the work area and the root at one edge. It is reported only if no
// announced panel is as deep and the bar's own strut does not account for it. Where the bar's
// strut does cover the gap, a strip seen there earlier is kept, since the new reading cannot
// refute it.
void TestDesktop::workAreaStrips_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<std::vector<PanelStrut>>("announced");
    QTest::addColumn<QList<uint>>("own");     // left, right, top, bottom of the bar's strut
    QTest::addColumn<QList<int>>("lastSeen"); // left, right, top, bottom
    QTest::addColumn<QList<int>>("strips");   // left, right, top, bottom
    const QList<uint> noBar{0, 0, 0, 0};
    const QList<int> none{0, 0, 0, 0};
    // The root is 1280x800.
    QTest::newRow("all free") << QRect(0, 0, 1280, 800) << std::vector<PanelStrut>{} << noBar << none << none;
    QTest::newRow("toolbar only the work area shows")
        << QRect(0, 25, 1280, 775) << std::vector<PanelStrut>{} << noBar << none << QList<int>{0, 0, 25, 0};
    // The gaps are worked out per edge: left 10, top 20, right 1280 - 10 - 1240 = 30 and bottom
    // 800 - 20 - 740 = 40.
    QTest::newRow("strips on every edge")
        << QRect(10, 20, 1280 - 10 - 30, 800 - 20 - 40) << std::vector<PanelStrut>{} << noBar << none
        << QList<int>{10, 30, 20, 40};
    QTest::newRow("panel its window announces")
        << QRect(0, 25, 1280, 775) << std::vector{panelAt('T', 25)} << noBar << none << none;
    // The announced panel explains only 20 of the 25 pixels, so the strip is reported at its whole
    // depth of 25, not as the remaining 5.
    QTest::newRow("work area deeper than the announced panel")
        << QRect(0, 25, 1280, 775) << std::vector{panelAt('T', 20)} << noBar << none
        << QList<int>{0, 0, 25, 0};
    QTest::newRow("the bar's own strip is no panel")
        << QRect(0, 32, 1280, 768) << std::vector<PanelStrut>{} << QList<uint>{0, 0, 32, 0} << none << none;
    // The bar docked under a top panel of 25 (strut 57) above a bottom one;
    // the top panel is gone, the work area still shows the bar's 57.
    QTest::newRow("top panel gone from under the bar")
        << QRect(0, 57, 1280, 800 - 57 - 25) << std::vector{panelAt('B', 25)} << QList<uint>{0, 0, 57, 0}
        << none << none;
    // A toolbar only the work area showed before the bar docked under it.
    QTest::newRow("toolbar under the bar's strip keeps its depth")
        << QRect(0, 57, 1280, 800 - 57 - 25) << std::vector{panelAt('B', 25)} << QList<uint>{0, 0, 57, 0}
        << QList<int>{0, 0, 25, 0} << QList<int>{0, 0, 25, 0};
    // The bottom gap is 800 - 750 = 50, deeper than the bar's 32. The bar alone cannot cause it,
    // so the full 50 is reported.
    QTest::newRow("strip reaching past the bar's")
        << QRect(0, 0, 1280, 750) << std::vector<PanelStrut>{} << QList<uint>{0, 0, 0, 32} << none
        << QList<int>{0, 0, 0, 50};
    QTest::newRow("bar at the bottom, toolbar at the top")
        << QRect(0, 25, 1280, 800 - 25 - 32) << std::vector<PanelStrut>{} << QList<uint>{0, 0, 0, 32} << none
        << QList<int>{0, 0, 25, 0};
    // An empty rectangle means there is no reading. Nothing is reported then, and the 25 seen
    // earlier is not carried on either.
    QTest::newRow("no work area") << QRect() << std::vector<PanelStrut>{} << noBar << QList<int>{0, 0, 25, 0}
                                  << none;
    // The gaps would be negative, -10 at each edge. They must come out as 0, not as negative
    // depths.
    QTest::newRow("work area past the root")
        << QRect(-10, -10, 1300, 820) << std::vector<PanelStrut>{} << noBar << none << none;
}

// The bar's strut is given by its four depths alone, with spans left at 0, and the earlier strips
// come in as a PanelStrut as outsideWorkArea itself returns them.
void TestDesktop::workAreaStrips()
{
    QFETCH(QRect, workArea);
    QFETCH(std::vector<PanelStrut>, announced);
    QFETCH(QList<uint>, own);
    QFETCH(QList<int>, lastSeen);
    QFETCH(QList<int>, strips);
    Strut ownStrut{};
    std::copy(own.begin(), own.end(), ownStrut.begin());
    PanelStrut before;
    before.left = lastSeen[0], before.right = lastSeen[1], before.top = lastSeen[2],
    before.bottom = lastSeen[3];
    const PanelStrut got = outsideWorkArea({workArea.x(), workArea.y(), workArea.width(), workArea.height()},
                                           {0, 0, 1280, 800}, announced, ownStrut, before);
    QCOMPARE((QList<int>{int(got.left), int(got.right), int(got.top), int(got.bottom)}), strips);
}

// Two panels, the bar right under the top one; then the top one goes, and
// the work area still shows the bar's deeper strip until the bar moves.
void TestDesktop::topPanelThatGoesAway()
{
    const BarRect root{0, 0, 1280, 800};
    PanelStrut workAreaOnly;
    // One round of docking as the bar would do it. workAreaOnly lives outside the lambda because
    // each round hands it to the next as the strips seen before; the rounds must therefore run in
    // this order. The work-area strips are worked out from the windows alone and only then added
    // to them.
    const auto dockAmong = [&](const std::vector<PanelStrut> &windows, const BarRect &workArea,
                               const Strut &own) {
        std::vector<PanelStrut> all = windows;
        workAreaOnly = outsideWorkArea(workArea, root, windows, own, workAreaOnly);
        all.push_back(workAreaOnly);
        return dockPlacement(dockSpot(insetsOnScreen(all, root, root)), root, root, 1.0);
    };
    // Both gaps of 25 are explained by the announced panels, so no extra strip is found. With a
    // bottom panel the bar goes to the top with inset 25, and its strut is 25 + 32 = 57.
    const DockPlacement underTop =
        dockAmong({panelAt('T', 25), panelAt('B', 25)}, {0, 25, 1280, 750}, Strut{});
    QCOMPARE(underTop.deviceWindow, (BarRect{0, 25, 1280, 32}));
    QCOMPARE(underTop.strutPartial[2], 57u);
    // The same reading with the bar's strip in the work area changes nothing.
    QCOMPARE(dockAmong({panelAt('T', 25), panelAt('B', 25)}, {0, 57, 1280, 718}, underTop.strutPartial),
             underTop);

    // The top gap of 57 equals the bar's own strut and no strip was remembered there, so it counts
    // as the bar's doing. Only the bottom panel is left, and the bar moves up to 0 with a strut of
    // 32.
    const DockPlacement alone = dockAmong({panelAt('B', 25)}, {0, 57, 1280, 718}, underTop.strutPartial);
    QCOMPARE(alone.deviceWindow, (BarRect{0, 0, 1280, 32}));
    QCOMPARE(alone.strutPartial[2], 32u);
    // Once the bar has moved, the work area starts at 32 and ends at 32 + 743 = 775, above the
    // bottom panel. Reading it again must give the same placement, or the bar would keep moving.
    QCOMPARE(dockAmong({panelAt('B', 25)}, {0, 32, 1280, 743}, alone.strutPartial), alone);
}

// Strips only the work area showed, which the bar docks right against:
// the work area, which the bar's own strip fills that far, cannot tell
// whether they are still there. Checked with no strip of the bar's at that
// edge.
void TestDesktop::hiddenStrips_data()
{
    // A strip is hidden when the bar's strut at its edge equals the strip's depth plus the bar's
    // height, and no announced panel explains it. The checking strut is then the bar's own with
    // that edge set to 0; without a hidden strip it is the bar's own strut unchanged.
    QTest::addColumn<QList<int>>("seen"); // outsideWorkArea's strips
    QTest::addColumn<std::vector<PanelStrut>>("announced");
    QTest::addColumn<QList<uint>>("own"); // left, right, top, bottom of the bar's strut
    QTest::addColumn<int>("barHeight");   // device pixels
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QList<uint>>("checking");
    const QList<int> none{0, 0, 0, 0};
    const std::vector<PanelStrut> noWindow;
    // The strut of 72 less the bar's height of 32 puts the bar right against the strip of 40. The
    // bottom strip of 40 is not hidden, because the bar reserves nothing there.
    QTest::newRow("under a top panel the window manager draws")
        << QList<int>{0, 0, 40, 40} << noWindow << QList<uint>{0, 0, 72, 0} << 32 << QList<int>{0, 0, 40, 0}
        << QList<uint>{0, 0, 0, 0};
    // The same strip with a bar of 64 device pixels: 104 - 64 = 40. The height has to be in device
    // pixels, as the struts are.
    QTest::newRow("twice the pixels") << QList<int>{0, 0, 40, 40} << noWindow << QList<uint>{0, 0, 104, 0}
                                      << 64 << QList<int>{0, 0, 40, 0} << QList<uint>{0, 0, 0, 0};
    QTest::newRow("over a bottom one") << QList<int>{0, 0, 0, 40} << noWindow << QList<uint>{0, 0, 0, 72}
                                       << 32 << QList<int>{0, 0, 0, 40} << QList<uint>{0, 0, 0, 0};
    // The evidence is a panel window: nothing to check.
    QTest::newRow("a panel window at the same depth")
        << QList<int>{0, 0, 40, 0} << std::vector{panelAt('T', 40)} << QList<uint>{0, 0, 72, 0} << 32 << none
        << QList<uint>{0, 0, 72, 0};
    // The bar begins at 72 - 32 = 40 and the strip ends at 25, so the two do not meet and nothing
    // is checked.
    QTest::newRow("a strip the bar does not lie against")
        << QList<int>{0, 0, 25, 0} << noWindow << QList<uint>{0, 0, 72, 0} << 32 << none
        << QList<uint>{0, 0, 72, 0};
    // Here 32 - 32 = 0: the bar lies at the screen's edge with no strip beyond it, and the strip
    // of 40 is at the other edge.
    QTest::newRow("bar at the edge") << QList<int>{0, 0, 0, 40} << noWindow << QList<uint>{0, 0, 32, 0} << 32
                                     << none << QList<uint>{0, 0, 32, 0};
    QTest::newRow("bar at the bottom, strip at the top")
        << QList<int>{0, 0, 40, 0} << noWindow << QList<uint>{0, 0, 0, 32} << 32 << none
        << QList<uint>{0, 0, 0, 32};
}

// Runs the two steps in the order they depend on each other: first which strips the bar's own
// strut hides, then the strut to announce while checking for them.
void TestDesktop::hiddenStrips()
{
    QFETCH(QList<int>, seen);
    QFETCH(std::vector<PanelStrut>, announced);
    QFETCH(QList<uint>, own);
    QFETCH(int, barHeight);
    QFETCH(QList<int>, hidden);
    QFETCH(QList<uint>, checking);
    Strut ownStrut = strutOf(own);
    // The span of the strip stays.
    ownStrut[8] = 0, ownStrut[9] = 1279;
    const PanelStrut got = hiddenByOwnStrip(stripsOf(seen), announced, ownStrut, barHeight);
    QCOMPARE(reachOf(got), hidden);
    // Gets the same span as ownStrut above, because checkingStrut may clear only the depth. All
    // twelve entries are compared, so a lost span would show.
    Strut wanted = strutOf(checking);
    wanted[8] = 0, wanted[9] = 1279;
    QCOMPARE(checkingStrut(ownStrut, got), wanted);
}

// The work area read while the bar, still at 40 under a top strip of 40
// and above a bottom one of 40 that only the work area shows, announces
// nothing at the top. The root is 1280x800.
void TestDesktop::checkedStrips_data()
{
    // The strips are the gaps that no panel window explains. The unchanged flag answers another
    // question: whether the depth at the checked edge, from strips and windows together, is still
    // the 40 the bar lies against.
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<std::vector<PanelStrut>>("announced");
    QTest::addColumn<QList<int>>("strips");
    QTest::addColumn<bool>("unchanged");
    const std::vector<PanelStrut> noWindow;
    QTest::newRow("the top panel went")
        << QRect(0, 0, 1280, 800 - 40) << noWindow << QList<int>{0, 0, 0, 40} << false;
    // The top gap is now 20 rather than 40. The strip is still there but the bar would have to
    // move up, so it counts as changed.
    QTest::newRow("the top panel thinner than the bar now")
        << QRect(0, 20, 1280, 800 - 20 - 40) << noWindow << QList<int>{0, 0, 20, 40} << false;
    QTest::newRow("the top panel is still there")
        << QRect(0, 40, 1280, 800 - 40 - 40) << noWindow << QList<int>{0, 0, 40, 40} << true;
    QTest::newRow("the top panel is deeper now")
        << QRect(0, 50, 1280, 800 - 50 - 40) << noWindow << QList<int>{0, 0, 50, 40} << false;
    QTest::newRow("both panels went")
        << QRect(0, 0, 1280, 800) << noWindow << QList<int>{0, 0, 0, 0} << false;
    // A panel window that came meanwhile: the bar stays where it is.
    QTest::newRow("a panel window holds the top now")
        << QRect(0, 40, 1280, 800 - 40 - 40) << std::vector{panelAt('T', 40)} << QList<int>{0, 0, 0, 40}
        << true;
    // The window explains the gap of 20, so the top strip is 0, and 20 is no longer the 40 the bar
    // lies against. The bottom 40 has no window and stays a strip.
    QTest::newRow("a shallower panel window at the top")
        << QRect(0, 20, 1280, 800 - 20 - 40) << std::vector{panelAt('T', 20)} << QList<int>{0, 0, 0, 40}
        << false;
}

void TestDesktop::checkedStrips()
{
    QFETCH(QRect, workArea);
    QFETCH(std::vector<PanelStrut>, announced);
    QFETCH(QList<int>, strips);
    QFETCH(bool, unchanged);
    // All zeros: while the check runs the bar reserves nothing, so every gap in the work area
    // belongs to something else.
    const Strut checking{};
    // The last two arguments are the strips known before the check, 40 at the top and at the
    // bottom, and the hidden one among them, the 40 at the top.
    const CheckedStrips got = checkedOutsideWorkArea(
        {workArea.x(), workArea.y(), workArea.width(), workArea.height()}, {0, 0, 1280, 800}, announced,
        checking, stripsOf({0, 0, 40, 40}), stripsOf({0, 0, 40, 0}));
    QCOMPARE(reachOf(got.workAreaOnly), strips);
    QCOMPARE(got.unchanged, unchanged);
}

// The window column is in Qt's coordinates, while screens, insets, deviceWindow and struts are in
// device pixels. Struts count from the root's edges, not the screen's, and their spans are
// inclusive, so a width of 1024 from 0 ends at 1023.
void TestDesktop::placement_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<int>("inset");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("root");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("deviceWindow");
    QTest::addColumn<QList<uint>>("strut");

    // Screens and root in device pixels.
    const int top = int(DockEdge::Top);
    const int bottom = int(DockEdge::Bottom);
    const QRect s(0, 0, 1024, 768);
    QTest::newRow("top") << top << 0 << s << s << 1.0 << QRect(0, 0, 1024, 32) << QRect(0, 0, 1024, 32)
                         << QList<uint>{0, 0, 32, 0, 0, 0, 0, 0, 0, 1023, 0, 0};
    QTest::newRow("bottom") << bottom << 0 << s << s << 1.0 << QRect(0, 736, 1024, 32)
                            << QRect(0, 736, 1024, 32) << QList<uint>{0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 1023};
    // The strut has to hold the panel's strip as well as the bar, 24 + 32 = 56, because it is
    // measured from the edge of the root.
    QTest::newRow("top, below a panel of 24")
        << top << 24 << s << s << 1.0 << QRect(0, 24, 1024, 32) << QRect(0, 24, 1024, 32)
        << QList<uint>{0, 0, 56, 0, 0, 0, 0, 0, 0, 1023, 0, 0};
    QTest::newRow("top, ratio 2") << top << 0 << s << s << 2.0 << QRect(0, 0, 512, 32)
                                  << QRect(0, 0, 1024, 64)
                                  << QList<uint>{0, 0, 64, 0, 0, 0, 0, 0, 0, 1023, 0, 0};
    // The bar is 32 high in Qt's pixels, so 64 on the device. It starts at 768 - 64 = 704 there,
    // which is 352 for Qt.
    QTest::newRow("bottom, ratio 2") << bottom << 0 << s << s << 2.0 << QRect(0, 352, 512, 32)
                                     << QRect(0, 704, 1024, 64)
                                     << QList<uint>{0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 0, 1023};
    // The inset is in device pixels: the window lies at 40 on the device and at 20 for Qt, and the
    // strut is 40 + 64 = 104.
    QTest::newRow("top, ratio 2, below a panel of 40")
        << top << 40 << s << s << 2.0 << QRect(0, 20, 512, 32) << QRect(0, 40, 1024, 64)
        << QList<uint>{0, 0, 104, 0, 0, 0, 0, 0, 0, 1023, 0, 0};
    // A right-hand screen, shorter than the left one.
    const QRect right(1024, 0, 800, 600);
    const QRect both(0, 0, 1824, 768);
    QTest::newRow("right screen, top")
        << top << 0 << right << both << 1.0 << QRect(1024, 0, 800, 32) << QRect(1024, 0, 800, 32)
        << QList<uint>{0, 0, 32, 0, 0, 0, 0, 0, 1024, 1823, 0, 0};
    // This screen ends at 600 but the root at 768, so the strut must also span the 168 rows below
    // the screen: 168 + 32 = 200. The span 1024 to 1823 keeps it off the left screen.
    QTest::newRow("right screen, bottom")
        << bottom << 0 << right << both << 1.0 << QRect(1024, 568, 800, 32) << QRect(1024, 568, 800, 32)
        << QList<uint>{0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 1024, 1823};
    // Two 1920x1080 screens at ratio 2: Qt keeps each screen's origin and
    // halves only what lies within it.
    const QRect sideLeft(0, 0, 1920, 1080);
    const QRect sideRight(1920, 0, 1920, 1080);
    const QRect sideBySide(0, 0, 3840, 1080);
    QTest::newRow("ratio 2, right-hand screen, top")
        << top << 0 << sideRight << sideBySide << 2.0 << QRect(1920, 0, 960, 32) << QRect(1920, 0, 1920, 64)
        << QList<uint>{0, 0, 64, 0, 0, 0, 0, 0, 1920, 3839, 0, 0};
    // The device row is 1080 - 64 = 1016, halved to 508. The column stays 1920 because it is the
    // screen's origin, while the width is halved to 960.
    QTest::newRow("ratio 2, right-hand screen, bottom")
        << bottom << 0 << sideRight << sideBySide << 2.0 << QRect(1920, 508, 960, 32)
        << QRect(1920, 1016, 1920, 64) << QList<uint>{0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 1920, 3839};
    QTest::newRow("ratio 2, left-hand screen, bottom")
        << bottom << 0 << sideLeft << sideBySide << 2.0 << QRect(0, 508, 960, 32) << QRect(0, 1016, 1920, 64)
        << QList<uint>{0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 0, 1919};
    const QRect lower(0, 1080, 1920, 1080);
    const QRect stacked(0, 0, 1920, 2160);
    // Measured from the top of the root, the strut takes in the whole upper screen: 1080 + 64 =
    // 1144.
    QTest::newRow("ratio 2, lower screen, top")
        << top << 0 << lower << stacked << 2.0 << QRect(0, 1080, 960, 32) << QRect(0, 1080, 1920, 64)
        << QList<uint>{0, 0, 1144, 0, 0, 0, 0, 0, 0, 1919, 0, 0};
    // On the device the bar starts at 1080 + 1080 - 64 = 2096. For Qt only the 1016 inside the
    // screen is halved, giving 1080 + 508 = 1588 and not 2096 / 2 = 1048.
    QTest::newRow("ratio 2, lower screen, bottom")
        << bottom << 0 << lower << stacked << 2.0 << QRect(0, 1588, 960, 32) << QRect(0, 2096, 1920, 64)
        << QList<uint>{0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 0, 1919};
    // The mirror case of the lower screen's top: from the bottom of the root at 2160 up to the bar
    // at 1016 it is 1144.
    QTest::newRow("ratio 2, upper screen, bottom")
        << bottom << 0 << sideLeft << stacked << 2.0 << QRect(0, 508, 960, 32) << QRect(0, 1016, 1920, 64)
        << QList<uint>{0, 0, 0, 1144, 0, 0, 0, 0, 0, 0, 0, 1919};
    // All three rules together: the device row is 1080 + 48 = 1128, Qt's row 1080 + 24 = 1104, and
    // the strut 1080 + 48 + 64 = 1192.
    QTest::newRow("ratio 2, lower screen, below a panel of 48")
        << top << 48 << lower << stacked << 2.0 << QRect(0, 1104, 960, 32) << QRect(0, 1128, 1920, 64)
        << QList<uint>{0, 0, 1192, 0, 0, 0, 0, 0, 0, 1919, 0, 0};
}

void TestDesktop::placement()
{
    QFETCH(int, edge);
    QFETCH(int, inset);
    QFETCH(QRect, screen);
    QFETCH(QRect, root);
    QFETCH(double, ratio);
    QFETCH(QRect, window);
    QFETCH(QRect, deviceWindow);
    QFETCH(QList<uint>, strut);

    // Copies x, y, width and height one by one. A QRect's right() and bottom() are one less than x
    // + width and y + height and would not fit a rectangle given by its size.
    const auto rect = [](const QRect &r) {
        return BarRect{r.x(), r.y(), r.width(), r.height()};
    };
    const DockPlacement p = dockPlacement({DockEdge(edge), inset}, rect(screen), rect(root), ratio);
    QCOMPARE(p.edge, DockEdge(edge));
    QCOMPARE(QRect(p.window.x, p.window.y, p.window.width, p.window.height), window);
    QCOMPARE(QRect(p.deviceWindow.x, p.deviceWindow.y, p.deviceWindow.width, p.deviceWindow.height),
             deviceWindow);
    QCOMPARE(QList<uint>(p.strutPartial.begin(), p.strutPartial.end()), strut);
    // The short strut must be the first four entries of the long one, so that both forms always
    // announce the same depths.
    const auto four = p.strut();
    QCOMPARE(QList<uint>(four.begin(), four.end()), strut.mid(0, 4));
}

void TestDesktop::gigabyteFigure_data()
{
    // Figures have two decimals, are padded with spaces on the left to five characters and are
    // never cut. Halves round away from zero, and a negative count keeps its minus sign even if it
    // rounds to zero.
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("figure");
    QTest::newRow("0") << qint64(0) << QStringLiteral(" 0.00");
    QTest::newRow("0.5 GB") << GB / 2 << QStringLiteral(" 0.50");
    // 134217728 / 2^30 is exactly 0.125, a true tie at the third decimal. It must give 0.13, where
    // rounding to even would give 0.12.
    QTest::newRow("0.125 GB rounds up") << qint64(134217728) << QStringLiteral(" 0.13");
    QTest::newRow("9.999 GB") << qint64(10736344498) << QStringLiteral("10.00");
    QTest::newRow("100 GB") << 100 * GB << QStringLiteral("100.00");
    QTest::newRow("1234.5 GB not cut") << 1234 * GB + GB / 2 << QStringLiteral("1234.50");
    // Half a hundredth of a gigabyte is 5368709.12 bytes, so this count and the next lie on either
    // side of the rounding limit.
    QTest::newRow("just under half a hundredth") << qint64(5368709) << QStringLiteral(" 0.00");
    QTest::newRow("just over half a hundredth") << qint64(5368710) << QStringLiteral(" 0.01");
    QTest::newRow("failed query") << qint64(-1) << QStringLiteral("-0.00");
    QTest::newRow("-1.5 GB") << -(GB + GB / 2) << QStringLiteral("-1.50");
    QTest::newRow("-0.125 GB away from zero") << qint64(-134217728) << QStringLiteral("-0.13");
    // 2^63 - 1 bytes are one byte short of 8589934592 GB and round up to it. Any step that added
    // to or negated the count in 64 bits would overflow at this row or the next.
    QTest::newRow("largest count") << std::numeric_limits<qint64>::max() << QStringLiteral("8589934592.00");
    QTest::newRow("smallest count") << std::numeric_limits<qint64>::min() << QStringLiteral("-8589934592.00");
}

void TestDesktop::gigabyteFigure()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, figure);
    // The leading colons are needed: inside the class the plain name finds the test slot, which
    // hides the free function.
    QCOMPARE(::gigabyteFigure(bytes), figure);
}

// A default DiskSpace must read like a failed query, with a negative figure on both sides, and not
// like an empty disk at 0.00.
void TestDesktop::diskCaptionOfFailedQueries()
{
    QCOMPARE(diskCaption(DiskSpace{}), QStringLiteral("-0.00 GB / -0.00 GB"));
    QCOMPARE(diskCaption({GB / 2, 1234 * GB + GB / 2}), QStringLiteral(" 0.50 GB / 1234.50 GB"));
}

// A path that does not exist gives -1 for both counts, which the caption then shows as -0.00.
void TestDesktop::diskSpaceOfMissingPath()
{
    const DiskSpace space = diskSpaceOf(QStringLiteral("/no/such/folder/anywhere"));
    QCOMPARE(space.freeBytes, qint64(-1));
    QCOMPARE(space.totalBytes, qint64(-1));
}

// Real sizes differ from machine to machine, so only the relations that hold on a working volume
// are checked.
void TestDesktop::diskSpaceOfRealVolume()
{
    const DiskSpace space = currentDirectorySpace();
    QVERIFY(space.totalBytes > 0);
    QVERIFY(space.freeBytes >= 0);
    QVERIFY(space.freeBytes <= space.totalBytes);
}

void TestDesktop::diskSpaceFollowsCurrentDirectory()
{
    const QString before = QDir::currentPath();
    const QString other = QStringLiteral("/dev/shm");
    // The volumes are told apart by their total size alone. Free space can change between two
    // queries, so it would not do for a comparison. With equal totals the case could not show
    // anything and is skipped.
    const DiskSpace there = diskSpaceOf(other);
    if (there.totalBytes <= 0 || there.totalBytes == diskSpaceOf(before).totalBytes)
        QSKIP("no second volume of another size to change to");
    QVERIFY(QDir::setCurrent(other));
    const DiskSpace followed = currentDirectorySpace();
    // The old directory comes back before the comparison: a failing QCOMPARE leaves the function
    // at once, and the later tests would run in the other directory.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(followed.totalBytes, there.totalBytes);
}

void TestDesktop::clockText_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("text");
    const QDate day(2026, 12, 16);
    // At exactly 0:00:00 the text is the date alone. One second later the time appears, with the
    // hour unpadded and minutes and seconds in two digits.
    QTest::newRow("midnight") << QDateTime(day, QTime(0, 0, 0)) << QStringLiteral("2026/12/16");
    QTest::newRow("midnight, milliseconds ignored")
        << QDateTime(day, QTime(0, 0, 0, 999)) << QStringLiteral("2026/12/16");
    QTest::newRow("one second past") << QDateTime(day, QTime(0, 0, 1))
                                     << QStringLiteral("2026/12/16 0:00:01");
    QTest::newRow("one minute past") << QDateTime(day, QTime(0, 1, 0))
                                     << QStringLiteral("2026/12/16 0:01:00");
    QTest::newRow("afternoon") << QDateTime(day, QTime(14, 5, 9)) << QStringLiteral("2026/12/16 14:05:09");
    QTest::newRow("last second") << QDateTime(day, QTime(23, 59, 59))
                                 << QStringLiteral("2026/12/16 23:59:59");
}

void TestDesktop::clockText()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, text);
    // The clock reads a fixed moment, captured by copy. A new clock has an empty last text, so the
    // first tick counts as a change: it returns true and signals once.
    BarClock clock(japanese, sources([moment] { return moment; }, [] { return DiskSpace{}; }));
    QSignalSpy shown(&clock, &BarClock::clockChanged);
    QVERIFY(clock.ClockTick());
    QCOMPARE(clock.LastClock(), text);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), text);
}

void TestDesktop::unchangedTextTouchesNothing()
{
    // Starts 10 ms into second 15. Adding 980 ms below gives 15.990, which is still the same
    // second and so the same text.
    QDateTime now(QDate(2026, 12, 16), QTime(9, 30, 15, 10));
    int diskQueries = 0;
    BarClock clock(japanese, sources([&now] { return now; },
                                     [&diskQueries] {
                                         ++diskQueries;
                                         return DiskSpace{GB, 2 * GB};
                                     }));
    QVERIFY(clock.ClockTick());
    // The spies are made after the first tick, so they count only what the later ticks send.
    // diskQueries counts from the beginning, which is why it ends at 1 and not 0.
    QSignalSpy clockSpy(&clock, &BarClock::clockChanged);
    QSignalSpy diskSpy(&clock, &BarClock::diskChanged);

    // Later in the same second: the same text.
    now = now.addMSecs(980);
    // Unchanged text returns false, sends no signal and does not even ask for the disk space: the
    // query depends on the clock text changing.
    QVERIFY(!clock.ClockTick());
    QVERIFY(!clock.ClockTick());
    QCOMPARE(clockSpy.size(), 0);
    QCOMPARE(diskSpy.size(), 0);
    QCOMPARE(diskQueries, 1);
    QCOMPARE(clock.LastClock(), QStringLiteral("2026/12/16 9:30:15"));
}

// Writes the signals and the disk query into one list, so that their order shows: clock text,
// query, disk text. Both connections run directly, inside ClockTick.
void TestDesktop::changedTextRefreshesInOrder()
{
    QDateTime now(QDate(2026, 12, 16), QTime(9, 30, 15));
    QStringList events;
    BarClock clock(japanese, sources([&now] { return now; },
                                     [&events] {
                                         events << QStringLiteral("query");
                                         return DiskSpace{GB / 2, -1};
                                     }));
    connect(&clock, &BarClock::clockChanged, this, [&](const QString &t) {
        // The text is stored only after it is shown.
        events << QStringLiteral("clock ") + t + QStringLiteral(" last=") + clock.LastClock();
    });
    connect(&clock, &BarClock::diskChanged, this,
            [&](const QString &t) { events << QStringLiteral("disk ") + t; });

    QVERIFY(clock.ClockTick());
    // The second tick shows the stored text one step behind: while 9:30:16 is being shown,
    // LastClock still gives 9:30:15.
    now = now.addSecs(1);
    QVERIFY(clock.ClockTick());
    QCOMPARE(events, QStringList({
                         QStringLiteral("clock 2026/12/16 9:30:15 last="),
                         QStringLiteral("query"),
                         QStringLiteral("disk  0.50 GB / -0.00 GB"),
                         QStringLiteral("clock 2026/12/16 9:30:16 last=2026/12/16 9:30:15"),
                         QStringLiteral("query"),
                         QStringLiteral("disk  0.50 GB / -0.00 GB"),
                     }));
}

void TestDesktop::minuteFormatChangesOncePerMinute()
{
    QDateTime now(QDate(2026, 12, 16), QTime(9, 30, 0));
    int diskQueries = 0;
    ClockSources sources;
    sources.now = [&now] {
        return now;
    };
    sources.disk = [&diskQueries] {
        ++diskQueries;
        return DiskSpace{};
    };
    // Replaces the clock's own format, so the DateText given to the constructor has no say in the
    // text here.
    sources.text = [](const QDateTime &m) {
        return m.toString(QStringLiteral("yyyy/MM/dd H:mm"));
    };
    BarClock clock(DateText(QLocale::c()), sources);
    QSignalSpy clockSpy(&clock, &BarClock::clockChanged);
    // Ticks from 9:30:00 to 9:32:29. That is 60, 60 and 30 ticks for three different texts, so
    // there are three signals and three disk queries.
    for (int s = 0; s < 150; ++s) {
        clock.ClockTick();
        now = now.addSecs(1);
    }
    // 9:30, 9:31 and 9:32.
    QCOMPARE(clockSpy.size(), 3);
    QCOMPARE(diskQueries, 3);
}

void TestDesktop::realRunShowsEverySecondOnce()
{
    // The real timer for a few seconds: the text follows the wall clock
    // second by second, none skipped and none shown twice.
    ClockSources s = sources([] { return QDateTime::currentDateTime(); }, [] { return DiskSpace{}; });
    // ISO text always carries the time to the second and can be read back by fromString, which the
    // comparison below needs. The usual text leaves the time out at midnight.
    s.text = [](const QDateTime &moment) {
        return moment.toString(Qt::ISODate);
    };
    BarClock clock(japanese, s);
    QStringList shown;
    connect(&clock, &BarClock::clockChanged, this, [&shown](const QString &text) { shown << text; });
    QTimer timer;
    clock.attach(&timer);
    // Runs the event loop until five texts have come, which lets the timer fire. The limit of 10
    // seconds leaves room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 5, 10000);
    // Neighbouring texts must lie one second apart: 0 would mean a second shown twice, 2 or more a
    // second skipped.
    for (qsizetype i = 1; i < shown.size(); ++i) {
        const QDateTime before = QDateTime::fromString(shown.at(i - 1), Qt::ISODate);
        const QDateTime after = QDateTime::fromString(shown.at(i), Qt::ISODate);
        QVERIFY2(before.secsTo(after) == 1, qPrintable(shown.join(QStringLiteral(", "))));
    }
}

void TestDesktop::attachedTimerTicksAndRearms()
{
    QTimer timer;
    // Starts as a plain repeating timer, so that the checks below show that attach itself makes it
    // single-shot and precise.
    timer.setInterval(10);
    timer.start();
    BarClock clock(japanese);
    clock.attach(&timer);
    QVERIFY(timer.isSingleShot());
    QCOMPARE(timer.timerType(), Qt::PreciseTimer);
    // attach does not tick by itself; the first text comes only when the timer fires in the event
    // loop.
    QVERIFY(clock.LastClock().isEmpty());
    QTRY_VERIFY(!clock.LastClock().isEmpty());
    QVERIFY(timer.isActive());
    // A single-shot timer stops after firing, so being active here means the tick started it
    // again. The interval no longer is the 10 ms set above by necessity, but has to lie between 2
    // and 1002 ms, about a second at the most.
    QVERIFY(timer.interval() >= 2 && timer.interval() <= 1002);
}

void TestDesktop::ticksDuringModalDialog()
{
    // Each reading of the time is a new second, so every tick shows.
    QDateTime now(QDate(2026, 12, 16), QTime(9, 0, 0, 999));
    BarClock clock(japanese, sources([&now] { return now = now.addSecs(1); }, [] { return DiskSpace{}; }));
    QTimer timer;
    QDialog dialog;
    int ticksInDialog = 0;
    // The third tick closes the dialog, which ends exec below. Ticks outside the dialog are not
    // counted, as the visibility test comes first and skips the increment.
    connect(&clock, &BarClock::clockChanged, this, [&] {
        if (dialog.isVisible() && ++ticksInDialog == 3)
            dialog.accept();
    });
    // Attached only once exec's event loop runs, so the ticks counted are all driven from inside
    // the modal dialog.
    QTimer::singleShot(0, &dialog, [&] { clock.attach(&timer); });
    QTimer::singleShot(10000, &dialog, &QDialog::reject); // only if the clock stopped
    dialog.exec();
    QCOMPARE(ticksInDialog, 3);
}

void TestDesktop::barLayout()
{
    FakeAppBar appBar;
    TTitleBar bar(appBar);
    // Docks and shows the bar on a single screen that is also the whole root, at ratio 1, so Qt's
    // pixels and the device's are the same.
    bar.FormCreate(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), 1.0);
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(bar.geometry(), QRect(0, 0, 1024, 32));
    QCOMPARE(bar.barTop(), 0);
    QCOMPARE(TTitleBar::barHeight(), 32);

    // Gives a widget's place in the bar's coordinates, however deeply it is nested. geometry()
    // would be relative to its direct parent.
    const auto at = [&bar](QWidget *w) {
        return QRect(w->mapTo(&bar, QPoint(0, 0)), w->size());
    };
    QCOMPARE(at(bar.Title), QRect(0, 0, 177, 32));
    QCOMPARE(at(bar.TitleImage), QRect(0, 0, 32, 32));
    QCOMPARE(at(bar.productName), QRect(32, 0, 145, 32));
    // The disk caption takes what the fixed parts leave: 177 + 146 + 127 = 450, so 1024 - 450 =
    // 574 here. DatePanel follows at 177 + 574 = 751.
    QCOMPARE(at(bar.disk), QRect(177, 0, 1024 - 450, 32));
    QCOMPARE(at(bar.DatePanel), QRect(177 + 574, 0, 146, 32));
    QCOMPARE(at(bar.Buttons), QRect(1024 - 127, 0, 127, 32));
    // geometry() is relative to the parent widget, so the buttons' places do not depend on the
    // width of the bar.
    QCOMPARE(bar.Open->geometry(), QRect(14, 4, 24, 24));
    QCOMPARE(bar.PutAway->geometry(), QRect(46, 4, 24, 24));
    QCOMPARE(bar.destroyButton->geometry(), QRect(94, 4, 24, 24));

    QCOMPARE(bar.productName->text(), QStringLiteral(" Quillbar"));
    QCOMPARE(bar.disk->text(), QStringLiteral("ディスク"));
    QCOMPARE(bar.DatePanel->text(), QStringLiteral("20XX/XX/XX"));
    QCOMPARE(bar.Open->text(), QStringLiteral("▼"));
    QCOMPARE(bar.PutAway->text(), QStringLiteral("▲"));
    QCOMPARE(bar.destroyButton->text(), QStringLiteral("×"));
    QCOMPARE(bar.destroyButton->objectName(), QStringLiteral("destroy"));
    QVERIFY(bar.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(bar.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    bar.setClockText(QStringLiteral("2026/12/16 9:00:00"));
    bar.setDiskText(QStringLiteral(" 0.50 GB /  1.00 GB"));
    QCOMPARE(bar.DatePanel->text(), QStringLiteral("2026/12/16 9:00:00"));
    QCOMPARE(bar.disk->text(), QStringLiteral(" 0.50 GB /  1.00 GB"));
}

void TestDesktop::barTooltipsOnlyOnFigureAndButtons()
{
    FakeAppBar appBar;
    TTitleBar bar(appBar);
    QMap<QString, QString> tips;
    // findChildren goes through all levels but leaves out the bar itself, whose tooltip is checked
    // separately below. Comparing the whole map makes a surplus tooltip fail as well as a missing
    // one.
    for (QWidget *w : bar.findChildren<QWidget *>())
        if (!w->toolTip().isEmpty())
            tips.insert(w->objectName(), w->toolTip());
    QVERIFY(bar.toolTip().isEmpty());
    // Shown although the bar is never the active window.
    QVERIFY(bar.testAttribute(Qt::WA_AlwaysShowToolTips));
    const QMap<QString, QString> expected{
        {QStringLiteral("disk"), QStringLiteral("ディスク容量")},
        {QStringLiteral("DatePanel"), QStringLiteral("現在時間")},
        {QStringLiteral("Open"), QStringLiteral("展開")},
        {QStringLiteral("PutAway"), QStringLiteral("格納")},
        {QStringLiteral("destroy"), QStringLiteral("閉じる")},
    };
    QCOMPARE(tips, expected);
}

void TestDesktop::barColoursAndFonts()
{
    FakeAppBar appBar;
    TTitleBar bar(appBar);
    const QColor blue(0, 0, 255);
    for (QWidget *w : std::initializer_list<QWidget *>{bar.TitleImage, bar.productName, bar.disk,
                                                       bar.DatePanel, bar.Buttons}) {
        // A child widget paints its palette's Window colour only with autoFillBackground set, so
        // the colour check alone would not prove that blue is seen.
        QVERIFY2(w->autoFillBackground(), qPrintable(w->objectName()));
        QCOMPARE(w->palette().color(QPalette::Window), blue);
    }
    for (QLabel *l : {bar.productName, bar.disk, bar.DatePanel})
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::white));
    // family() returns the name that was asked for, not the font found in its place, so this holds
    // on machines without the font.
    QCOMPARE(bar.productName->font().family(), QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(bar.productName->font().pixelSize(), 16);
    QVERIFY(bar.productName->font().bold());
    QCOMPARE(bar.productName->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    for (QWidget *w : std::initializer_list<QWidget *>{bar.disk, bar.DatePanel, bar.Open}) {
        QCOMPARE(w->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(w->font().pixelSize(), 12);
        QVERIFY(!w->font().bold());
    }
    QCOMPARE(bar.disk->alignment(), Qt::AlignCenter);
    QCOMPARE(bar.disk->frameShadow(), QFrame::Raised);
    QCOMPARE(bar.DatePanel->frameShadow(), QFrame::Raised);
    // The buttons keep the system's colours.
    QCOMPARE(bar.Open->palette().color(QPalette::ButtonText),
             QApplication::palette().color(QPalette::ButtonText));
}

void TestDesktop::barDocksBeforeShowing_data()
{
    QTest::addColumn<std::vector<PanelStrut>>("panels");
    QTest::addColumn<int>("y");
    // As in edgeForPanels: a bottom panel or none puts the bar at 0, and any other single panel
    // puts it at 768 - 32 = 736.
    QTest::newRow("panel at the bottom") << std::vector{panelAt('B')} << 0;
    QTest::newRow("panel at the top") << std::vector{panelAt('T')} << 768 - 32;
    QTest::newRow("panel at the left") << std::vector{panelAt('L')} << 768 - 32;
    QTest::newRow("no panel") << std::vector<PanelStrut>{} << 0;
}

void TestDesktop::barDocksBeforeShowing()
{
    QFETCH(std::vector<PanelStrut>, panels);
    QFETCH(int, y);
    FakeAppBar appBar;
    appBar.panelsOnScreen = panels;
    TTitleBar bar(appBar);
    // Starts as true, so the check below also fails if reserve is never called.
    bool visibleAtReserve = true;
    // Runs while the bar is reserving its strip, the one moment at which it can be seen whether
    // the window was still hidden.
    appBar.onReserve = [&] {
        visibleAtReserve = bar.isVisible();
    };
    bar.FormCreate(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), 1.0);

    QVERIFY(!visibleAtReserve);
    QVERIFY(bar.isVisible());
    // The order matters: the panels have to be known before a place can be reserved.
    QCOMPARE(appBar.whats().mid(0, 3), QStringList({QStringLiteral("panels"), QStringLiteral("reserve"),
                                                    QStringLiteral("keepOffEveryDesktop")}));
    // Every call must name the bar's own window, including those made before it was shown.
    for (const FakeAppBar::Call &c : appBar.calls)
        QCOMPARE(c.window, std::uintptr_t(bar.winId()));
    QCOMPARE(appBar.reserved.window.y, y);
    QCOMPARE(bar.barTop(), y);
    QCOMPARE(bar.geometry(), QRect(0, y, 1024, 32));
}

void TestDesktop::barReleasesOnDestruction()
{
    FakeAppBar appBar;
    std::uintptr_t window = 0;
    {
        TTitleBar bar(appBar);
        bar.FormCreate(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), 1.0);
        // The id is kept because the bar is gone by the time the release is checked.
        window = bar.winId();
        QVERIFY(!appBar.whats().contains(QStringLiteral("release")));
    }
    // The release must be the last call, made by the bar's destructor at the end of the block, and
    // must name the same window as before.
    QCOMPARE(appBar.calls.last().what, QStringLiteral("release"));
    QCOMPARE(appBar.calls.last().window, window);

    // A bar that never docked gives nothing back.
    FakeAppBar unused;
    {
        TTitleBar bar(unused);
    }
    QVERIFY(unused.calls.isEmpty());
}

void TestDesktop::barFollowsTheScreen()
{
    FakeAppBar appBar;
    appBar.panelsOnScreen = {panelAt('T')};
    TTitleBar bar(appBar);
    // Connected before FormCreate, to show that the first docking does not count as a redocking.
    QSignalSpy redocked(&bar, &TTitleBar::redocked);
    bar.FormCreate(QRect(0, 0, 1600, 900), QRect(0, 0, 1600, 900), 1.0);
    QCOMPARE(bar.geometry(), QRect(0, 868, 1600, 32));
    QCOMPARE(redocked.size(), 0);

    // Nothing changed: nothing is written again.
    appBar.calls.clear();
    // The same screen, root, ratio and panels give the same placement, so the strip is not
    // reserved again and no signal is sent.
    bar.dock(QRect(0, 0, 1600, 900), QRect(0, 0, 1600, 900), 1.0);
    QVERIFY(!appBar.whats().contains(QStringLiteral("reserve")));
    QCOMPARE(redocked.size(), 0);

    // A smaller screen: the same edge, the new size, the strip reserved anew.
    bar.dock(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), 1.0);
    QVERIFY(appBar.whats().contains(QStringLiteral("reserve")));
    QCOMPARE(appBar.reserved.window, (BarRect{0, 736, 1024, 32}));
    // Entry 3 is the depth at the bottom and entry 11 the end of its span, inclusive: 1023 for a
    // width of 1024.
    QCOMPARE(appBar.reserved.strutPartial[3], 32u);
    QCOMPARE(appBar.reserved.strutPartial[11], 1023u);
    QCOMPARE(bar.geometry(), QRect(0, 736, 1024, 32));
    QCOMPARE(bar.barTop(), 736);
    QCOMPARE(redocked.size(), 1);

    // A bottom panel as well: right below the top one.
    appBar.panelsOnScreen = {panelAt('T', 24), panelAt('B')};
    // The screen is the same, only the panels changed: the bar must leave the bottom for the top,
    // at 24, with a strut of 24 + 32 = 56.
    bar.dock(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), 1.0);
    QCOMPARE(bar.geometry(), QRect(0, 24, 1024, 32));
    QCOMPARE(appBar.reserved.strutPartial[2], 56u);
    QCOMPARE(redocked.size(), 2);
}

void TestDesktop::noDockingOffX11()
{
    // The offscreen platform has the X11 interface but no connection.
    QVERIFY(X11AppBar::qtConnection() == nullptr);
    // makeAppBar falls back to the NoAppBar when there is no X11 connection. dynamic_cast gives
    // null for any other type, so this checks the type actually made.
    QVERIFY(dynamic_cast<NoAppBar *>(makeAppBar().get()));
}

void TestDesktop::openAndPutAway()
{
    FakeAppBar appBar;
    TTitleBar bar(appBar);
    bar.FormCreate(QRect(0, 0, 800, 800), QRect(0, 0, 800, 800), 1.0);
    QWidget mainBody(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    mainBody.setGeometry(0, 32, 800, 134);
    // The bar shows and hides this window but the test owns it. Being declared after the bar, it
    // is destroyed first.
    bar.setMainWindow(&mainBody);

    QTest::mouseClick(bar.PutAway, Qt::LeftButton); // already hidden: stays so
    QVERIFY(!mainBody.isVisible());
    QTest::mouseClick(bar.Open, Qt::LeftButton);
    QVERIFY(mainBody.isVisible());
    QCOMPARE(mainBody.geometry(), QRect(0, 32, 800, 134));
    QTest::mouseClick(bar.Open, Qt::LeftButton); // already shown: stays so
    QVERIFY(mainBody.isVisible());
    QTest::mouseClick(bar.PutAway, Qt::LeftButton);
    QVERIFY(!mainBody.isVisible());
    QVERIFY(bar.isVisible());
}

void TestDesktop::closingTheBarAsksToEnd()
{
    FakeAppBar appBar;
    TTitleBar bar(appBar);
    bar.FormCreate(QRect(0, 0, 800, 800), QRect(0, 0, 800, 800), 1.0);
    QSignalSpy ending(&bar, &TTitleBar::terminateRequested);
    // The button only asks: it sends terminateRequested and leaves the actual ending to whoever is
    // connected, here nobody but the spy.
    QTest::mouseClick(bar.destroyButton, Qt::LeftButton);
    QCOMPARE(ending.size(), 1);
    // The bar and its strip stay until the bar is destroyed, after the record was saved.
    QVERIFY(bar.isVisible());
    QVERIFY(!appBar.whats().contains(QStringLiteral("release")));
    // A close from outside asks the same.
    QVERIFY(!bar.close());
    QCOMPARE(ending.size(), 2);
    // Unlike winId(), internalWinId() never creates a native window, so a non-zero value proves
    // that the old one still exists.
    QVERIFY(bar.internalWinId());
}

void TestDesktop::everyWindowKeptOffTaskbar()
{
    FakeAppBar appBar;
    // Created before any window is shown, so that it is there for every show that follows.
    KeepOffTaskbar keeper(appBar);
    TTitleBar bar(appBar);
    bar.FormCreate(QRect(0, 0, 800, 800), QRect(0, 0, 800, 800), 1.0);
    QWidget mainBody(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    QDialog dialog(&mainBody);
    QMenu menu;
    menu.addAction(QStringLiteral("追加(&A)"));

    // Counts the calls of one kind for one window. It uses internalWinId because winId would
    // create a native window for a widget that has none, such as the button asked about at the
    // end.
    const auto callsFor = [&appBar](QWidget &w, const QString &what) {
        int n = 0;
        for (const FakeAppBar::Call &c : appBar.calls)
            n += c.window == w.internalWinId() && c.what == what;
        return n;
    };
    // The bar is marked through its own docking call, so the keeper must leave it alone and not
    // add a plain keepOff.
    QVERIFY(callsFor(bar, QStringLiteral("keepOffEveryDesktop")) >= 1);
    QCOMPARE(callsFor(bar, QStringLiteral("keepOff")), 0);

    mainBody.show();
    QCOMPARE(callsFor(mainBody, QStringLiteral("keepOff")), 1);
    mainBody.hide();
    mainBody.show(); // the window manager forgets on hide
    // Two calls in all: every show has to mark the window anew, not just the first.
    QCOMPARE(callsFor(mainBody, QStringLiteral("keepOff")), 2);
    dialog.show();
    QCOMPARE(callsFor(dialog, QStringLiteral("keepOff")), 1);
    menu.popup(QPoint(10, 10));
    QVERIFY(menu.isVisible());
    // A popup menu is a window too, but must not be marked.
    QCOMPARE(callsFor(menu, QStringLiteral("keepOff")), 0);
    // Child widgets are not windows.
    QCOMPARE(callsFor(*bar.Open, QStringLiteral("keepOff")), 0);
}

void TestDesktop::abruptExitSavesOnceWhileArmed()
{
    int saves = 0;
    {
        // Arms the saving for as long as the object lives. runForTest stands in for an exit that
        // skips the normal end.
        SaveOnAbruptExit armed([&saves] { ++saves; });
        SaveOnAbruptExit::runForTest();
        QCOMPARE(saves, 1);
        // An exit already under way does not save twice.
        SaveOnAbruptExit::runForTest();
        QCOMPARE(saves, 1);
    }
    {
        // Arming works again after an earlier object has fired. This one goes out of scope without
        // an exit, which disarms it, so the count stays at 1.
        SaveOnAbruptExit armed([&saves] { ++saves; });
    }
    // Disarmed by the normal end: nothing more.
    SaveOnAbruptExit::runForTest();
    QCOMPARE(saves, 1);
}

void TestDesktop::signalsEndNormally_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestDesktop::signalsEndNormally()
{
    QFETCH(int, number);
    // The word struct is needed because a function has the same name. Called with a null new
    // action, sigaction only reads the handler in place, to be compared at the end.
    struct sigaction before = {};
    ::sigaction(number, nullptr, &before);
    {
        EndOnSignals ender;
        QVERIFY(ender.isActive());
        QSignalSpy ending(&ender, &EndOnSignals::endRequested);
        // Without the handler that EndOnSignals installs, the signal would not arrive as
        // endRequested. The loop in QTRY_COMPARE gives the signal time to come through the event
        // loop.
        QCOMPARE(::raise(number), 0);
        QTRY_COMPARE(ending.size(), 1);
        QCOMPARE(ending.at(0).at(0).toInt(), number);
    }
    // What there was before comes back (the test library's own handler).
    struct sigaction now = {};
    ::sigaction(number, nullptr, &now);
    QVERIFY(now.sa_handler == before.sa_handler);
}

void TestDesktop::ignoredSignalsStayIgnored()
{
    // As under nohup, or for a shell's background job.
    struct sigaction ignore = {};
    // SIGHUP is set to be ignored before EndOnSignals exists, since what matters is the handling
    // it finds when it is constructed.
    ignore.sa_handler = SIG_IGN;
    struct sigaction before = {};
    ::sigaction(SIGHUP, &ignore, &before);
    {
        EndOnSignals ender;
        QVERIFY(ender.isActive());
        QSignalSpy ending(&ender, &EndOnSignals::endRequested);
        // SIGHUP is raised first. If it were caught, endRequested would carry its number first, or
        // come twice; only SIGTERM may come through.
        QCOMPARE(::raise(SIGHUP), 0);
        QCOMPARE(::raise(SIGTERM), 0);
        QTRY_COMPARE(ending.size(), 1);
        QCOMPARE(ending.at(0).at(0).toInt(), SIGTERM);
    }
    struct sigaction now = {};
    ::sigaction(SIGHUP, nullptr, &now);
    // The ignoring must outlast the object too. The call after this puts back the handling from
    // before the test, for whatever runs later in the process.
    QVERIFY(now.sa_handler == SIG_IGN);
    ::sigaction(SIGHUP, &before, nullptr);
}

// The moc file is included at the end because a class with Q_OBJECT is defined in this source file
// and not in a header; its generated code needs the full class above it.
QB_TEST_MAIN(TestDesktop)

#include "tst_desktop.moc"
