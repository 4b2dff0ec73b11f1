#include "About.h"
#include "AppInput.h"
#include "CalDialog.h"
#include "Cp932.h"
#include "FileDialog.h"
#include "KeepOffTaskbar.h"
#include "MainForm.h"
#include "Output.h"
#include "Program.h"
#include "TestSupport.h"
#include "TitleBar.h"
#include "UiSetup.h"
#include "VerDialog.h"
#include "X11AppBar.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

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
    void keepOffTaskbar(std::uintptr_t w, bool isBar) override { m_real.keepOffTaskbar(w, isBar); }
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

private:
    std::vector<std::uint32_t> prop32(xcb_window_t w, const char *name, xcb_atom_t type);
    bool viewable(xcb_window_t w);
    QRect geometryOnRoot(xcb_window_t w);
    bool skipsTaskbar(QWidget &w);

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    std::unique_ptr<AppBar> m_x11;
    std::unique_ptr<WatchedAppBar> m_appBar;
    std::unique_ptr<KeepOffTaskbar> m_keeper;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Program> m_program;
};

std::vector<std::uint32_t> TestProgram::prop32(xcb_window_t w, const char *name, xcb_atom_t type)
{
    auto *a = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(qstrlen(name)), name), nullptr);
    auto *reply = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, a->atom, type, 0, 64), nullptr);
    free(a);
    std::vector<std::uint32_t> v;
    if (reply && reply->format == 32) {
        const auto *d = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        v.assign(d, d + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return v;
}

bool TestProgram::viewable(xcb_window_t w)
{
    auto *a = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
    const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return v;
}

QRect TestProgram::geometryOnRoot(xcb_window_t w)
{
    auto *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr);
    auto *t = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, w, m_root, 0, 0), nullptr);
    const QRect r = g && t ? QRect(t->dst_x, t->dst_y, g->width, g->height) : QRect();
    free(g);
    free(t);
    return r;
}

bool TestProgram::skipsTaskbar(QWidget &w)
{
    const auto id = xcb_window_t(w.winId());
    auto *a = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, 26, "_NET_WM_STATE_SKIP_TASKBAR"), nullptr);
    const xcb_atom_t skip = a->atom;
    free(a);
    const auto states = prop32(id, "_NET_WM_STATE", XCB_ATOM_ATOM);
    return viewable(id) && std::find(states.begin(), states.end(), skip) != states.end();
}

void TestProgram::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_c = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(m_c));
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    QTRY_VERIFY_WITH_TIMEOUT(!prop32(m_root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty(), 30000);
    m_x11 = makeAppBar();
    m_appBar = std::make_unique<WatchedAppBar>(*m_x11);
    m_keeper = std::make_unique<KeepOffTaskbar>(*m_appBar);
}

void TestProgram::cleanupTestCase()
{
    m_keeper.reset();
    m_appBar.reset();
    m_x11.reset();
    if (m_c)
        xcb_disconnect(m_c);
}

void TestProgram::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_program = std::make_unique<Program>(m_dir->path(), *m_appBar);
    m_program->start(QGuiApplication::primaryScreen());
    QTRY_VERIFY(viewable(xcb_window_t(m_program->TitleBar()->winId())));
}

void TestProgram::cleanup()
{
    m_program.reset();
    m_dir.reset();
    // Every test leaves the screen as it found it.
    const auto workArea = [this] {
        const auto all = prop32(m_root, "_NET_WORKAREA", XCB_ATOM_CARDINAL);
        return QList<uint>(all.begin(), all.begin() + std::min<std::size_t>(all.size(), 4));
    };
    QTRY_COMPARE(workArea(), QList<uint>({0, 0, 1024, 768}));
}

void TestProgram::windowsCreatedInOrder()
{
    Program &p = *m_program;
    const QList<QWidget *> windows{p.TitleBar(), p.MainBody(),   p.FileForm(),  p.CalForm(),
                                   p.VerForm(),  p.OutSetForm(), p.InputForm(), p.AboutBox()};
    QStringList names;
    for (QWidget *w : windows) {
        QVERIFY(w);
        QVERIFY(w->isWindow());
        names << w->objectName();
    }
    QCOMPARE(names, QStringList({"TitleBar", "MainBody", "FileForm", "CalForm", "VerForm", "OutSetForm",
                                 "InputForm", "AboutBox"}));
    // Only the bar shows at start.
    QVERIFY(p.TitleBar()->isVisible());
    for (QWidget *w : windows.mid(1))
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    QCOMPARE(p.TitleBar()->barTop(), 0);
}

void TestProgram::mainWindowDropsDownAgainstTheBar()
{
    TTitleBar &bar = *m_program->TitleBar();
    TMainBody &main = *m_program->MainBody();
    const auto mainId = xcb_window_t(main.winId());
    QTest::mouseClick(bar.Open, Qt::LeftButton);
    QTRY_VERIFY(viewable(mainId));
    // Directly below the 32-pixel bar, as wide as the screen.
    QTRY_COMPARE(geometryOnRoot(mainId), QRect(0, 32, 1024, main.height()));
    QTest::mouseClick(bar.PutAway, Qt::LeftButton);
    QTRY_VERIFY(!viewable(mainId));
    QTest::mouseClick(bar.Open, Qt::LeftButton);
    QTRY_VERIFY(viewable(mainId));
    QTRY_COMPARE(geometryOnRoot(mainId), QRect(0, 32, 1024, main.height()));
}

void TestProgram::mainWindowRisesAboveABottomBar()
{
    // A panel at the top sends the bar to the bottom edge.
    m_program.reset();
    const xcb_window_t panel = xcb_generate_id(m_c);
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, panel, m_root, 0, 0, 1024, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const auto atom = [this](const char *name) {
        auto *a = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t id = a->atom;
        free(a);
        return id;
    };
    const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &dock);
    const std::uint32_t strut[12] = {0, 0, 40, 0, 0, 0, 0, 0, 0, 1023, 0, 0};
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL,
                        32, 12, strut);
    xcb_map_window(m_c, panel);
    xcb_flush(m_c);
    QTRY_COMPARE(prop32(m_root, "_NET_WORKAREA", XCB_ATOM_CARDINAL).at(1), 40u);

    m_program = std::make_unique<Program>(m_dir->path(), *m_appBar);
    m_program->start(QGuiApplication::primaryScreen());
    TTitleBar &bar = *m_program->TitleBar();
    TMainBody &main = *m_program->MainBody();
    QCOMPARE(bar.barTop(), 768 - 32);
    QTRY_COMPARE(geometryOnRoot(xcb_window_t(bar.winId())), QRect(0, 736, 1024, 32));
    QTest::mouseClick(bar.Open, Qt::LeftButton);
    const auto mainId = xcb_window_t(main.winId());
    QTRY_VERIFY(viewable(mainId));
    // Directly above the bar.
    QTRY_COMPARE(geometryOnRoot(mainId), QRect(0, 736 - main.height(), 1024, main.height()));
    // Qt agrees, so anything placed from it lands right.
    QTRY_COMPARE(main.pos(), QPoint(0, 736 - main.height()));
    QTRY_COMPARE(main.mapToGlobal(QPoint(0, 0)), QPoint(0, 736 - main.height()));

    m_program.reset();
    xcb_destroy_window(m_c, panel);
    xcb_flush(m_c);
    QTRY_COMPARE(prop32(m_root, "_NET_WORKAREA", XCB_ATOM_CARDINAL).at(1), 0u);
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
        QTRY_VERIFY(!viewable(xcb_window_t(dialog->winId())));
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
    main.Document->setPlainText(QStringLiteral("落ちる前に保存"));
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

    m_program.reset();
    m_appBar->onRelease = nullptr;
    QVERIFY(savedBeforeRelease);
    QCOMPARE(m_appBar->released, releasedBefore + 1);
    QVERIFY(QFile::exists(recordFile));
    QVERIFY(
        Cp932::decode(TestSupport::readFile(recordFile)).contains(QStringLiteral("text0-0=落ちる前に保存")));
    QTRY_COMPARE(prop32(m_root, "_NET_WORKAREA", XCB_ATOM_CARDINAL).at(1), 0u);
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
    QSignalSpy ending(m_program.get(), &Program::terminateRequested);
    m_program->MainBody()->X1Click();
    QCOMPARE(ending.size(), 1);
    const QString recordFile = m_dir->path() + QStringLiteral("/新規アプリケーション.mod");
    bool savedBeforeRelease = false;
    m_appBar->onRelease = [&] {
        savedBeforeRelease = QFile::exists(recordFile);
    };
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
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || clicks.isEmpty())
            return;
        asked << box->text();
        for (QAbstractButton *b : box->buttons())
            if (b->text() == clicks.first()) {
                clicks.removeFirst();
                b->click();
                return;
            }
    });
    answerer.start(20);
    m_program->MainBody()->N13Click();
    answerer.stop();

    QCOMPARE(asked.size(), 2);
    QVERIFY(QFile::exists(entry));
    QVERIFY(TestSupport::readFile(entry).contains(QCoreApplication::applicationFilePath().toUtf8()));
}

int main(int argc, char **argv)
{
    // The registration goes to a folder of the test's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    UiSetup::setUpJapaneseUi(app);
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program.moc"
