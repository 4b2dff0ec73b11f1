#include "TitleBar.h"

#include "DialogWindows.h"
#include "UiSetup.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kTitleWidth = 177;
constexpr int kImageWidth = 32;
constexpr int kNameWidth = 145;
constexpr int kDateWidth = 146;
constexpr int kButtonsWidth = 127;
constexpr int kButtonSize = 24;
constexpr int kButtonY = 4;

// Qt's idea of a docked window's position can be wrong right after the
// window manager maps it; asking again once things have settled fixes it.
constexpr int kPlaceAgainMs = 300;

const QColor kBlue(0, 0, 255);

QFont pixelFont(const char16_t *family, int pixels, bool bold = false)
{
    QFont font(QString::fromUtf16(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void paintOnBlue(QWidget *w, bool whiteText)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, kBlue);
    if (whiteText)
        pal.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// A raised outer and a raised inner bevel, white centred text on blue.
QLabel *figurePanel(const QString &name, const QString &text, const QString &tip, QWidget *parent)
{
    auto *panel = new QLabel(text, parent);
    panel->setObjectName(name);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setToolTip(tip);
    paintOnBlue(panel, true);
    return panel;
}

QPushButton *barButton(const QString &name, const QString &caption, const QString &tip, int x,
                       QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(x, kButtonY, kButtonSize, kButtonSize);
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

BarRect toBarRect(const QRect &r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace

TTitleBar::TTitleBar(AppBar &appBar, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_appBar(appBar)
{
    setObjectName(QStringLiteral("TitleBar"));
    // Both WM_NAME and _NET_WM_NAME, so that tools find the bar by its name.
    setWindowTitle(QStringLiteral("Quillbar"));
    // WM_WINDOW_ROLE: how window rules tell the bar from the main window,
    // where the window manager honours no dock (README, sway).
    setWindowRole(QStringLiteral("quillbar-bar"));
    // A docked bar is never the active window, and Qt shows tooltips only
    // for the active one unless told otherwise.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFont(pixelFont(UiSetup::kProportionalFont, 12));
    paintOnBlue(this, true);
    buildControls();
}

TTitleBar::~TTitleBar()
{
    m_appBar.watchPanels({});
    // FormDestroy: the strip goes back before the window does.
    if (m_docked && internalWinId())
        m_appBar.release(internalWinId());
}

void TTitleBar::buildControls()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    Title = new QWidget(this);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setFixedWidth(kTitleWidth);
    paintOnBlue(Title, true);
    auto *titleRow = new QHBoxLayout(Title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);

    TitleImage = new QLabel(Title);
    TitleImage->setObjectName(QStringLiteral("TitleImage"));
    TitleImage->setFixedWidth(kImageWidth);
    TitleImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    paintOnBlue(TitleImage, true);
    titleRow->addWidget(TitleImage);

    productName = new QLabel(QStringLiteral(" Quillbar"), Title);
    productName->setObjectName(QStringLiteral("Label1"));
    productName->setFixedWidth(kNameWidth);
    productName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    productName->setFont(pixelFont(UiSetup::kFixedFont, 16, true));
    paintOnBlue(productName, true);
    titleRow->addWidget(productName);
    row->addWidget(Title);

    disk =
        figurePanel(QStringLiteral("disk"), QStringLiteral("ディスク"), QStringLiteral("ディスク容量"), this);
    row->addWidget(disk, 1);

    DatePanel = figurePanel(QStringLiteral("DatePanel"), QStringLiteral("20XX/XX/XX"),
                            QStringLiteral("現在時間"), this);
    DatePanel->setFixedWidth(kDateWidth);
    row->addWidget(DatePanel);

    Buttons = new QWidget(this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    Buttons->setFixedWidth(kButtonsWidth);
    paintOnBlue(Buttons, false);
    Open = barButton(QStringLiteral("Open"), QStringLiteral("▼"), QStringLiteral("展開"), 14, Buttons);
    PutAway = barButton(QStringLiteral("PutAway"), QStringLiteral("▲"), QStringLiteral("格納"), 46, Buttons);
    destroyButton =
        barButton(QStringLiteral("destroy"), QStringLiteral("×"), QStringLiteral("閉じる"), 94, Buttons);
    row->addWidget(Buttons);

    connect(Open, &QPushButton::clicked, this, &TTitleBar::OpenClick);
    connect(PutAway, &QPushButton::clicked, this, &TTitleBar::PutAwayClick);
    connect(destroyButton, &QPushButton::clicked, this, &TTitleBar::destroyClick);
}

namespace {

// Qt keeps a screen's origin as it is and scales only its size.
QRect nativeGeometry(const QScreen *screen)
{
    const QRect g = screen->geometry();
    return QRect(g.topLeft(), (QSizeF(g.size()) * screen->devicePixelRatio()).toSize());
}

QRect nativeRoot(const QScreen *screen)
{
    QRect root;
    for (const QScreen *s : screen->virtualSiblings())
        root |= nativeGeometry(s);
    return root;
}

QRect toQRect(const BarRect &r)
{
    return QRect(r.x, r.y, r.width, r.height);
}

} // namespace

void TTitleBar::FormCreate(QScreen *screen)
{
    followScreen(screen);
    dockOnScreen();
    TitleImage->setPixmap(QGuiApplication::windowIcon().pixmap(QSize(32, 32)));
    // A screen added or taken away, or another primary screen, can move
    // the primary one; the bar follows it.
    const auto followPrimary = [this] {
        if (QScreen *primary = QGuiApplication::primaryScreen()) {
            followScreen(primary);
            dockOnScreen();
        }
    };
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, followPrimary);
    connect(qApp, &QGuiApplication::screenAdded, this, followPrimary);
    connect(qApp, &QGuiApplication::screenRemoved, this, followPrimary, Qt::QueuedConnection);
    // A panel that comes back after the screen changed leaves the work area
    // as our own strip made it: only its window tells.
    m_appBar.watchPanels(
        [this] { QMetaObject::invokeMethod(this, &TTitleBar::dockOnScreen, Qt::QueuedConnection); });
}

void TTitleBar::followScreen(QScreen *screen)
{
    if (screen == m_screen)
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_screenConnections))
        disconnect(c);
    m_screen = screen;
    // The work area changes when panels come, go or move, and when the
    // window manager has caught up with a new screen size.
    m_screenConnections = {
        connect(screen, &QScreen::geometryChanged, this, &TTitleBar::dockOnScreen),
        connect(screen, &QScreen::availableGeometryChanged, this, &TTitleBar::dockOnScreen)};
}

void TTitleBar::dockOnScreen()
{
    if (m_screen)
        dock(nativeGeometry(m_screen), nativeRoot(m_screen), m_screen->devicePixelRatio());
}

void TTitleBar::FormCreate(const QRect &nativeScreen, const QRect &nativeRootRect, qreal devicePixelRatio)
{
    dock(nativeScreen, nativeRootRect, devicePixelRatio);
    TitleImage->setPixmap(QGuiApplication::windowIcon().pixmap(QSize(32, 32)));
}

void TTitleBar::dock(const QRect &nativeScreen, const QRect &nativeRootRect, qreal devicePixelRatio)
{
    // The native window must exist, and carry its type, before the first map.
    const std::uintptr_t window = winId();
    const BarRect screen = toBarRect(nativeScreen);
    const BarRect root = toBarRect(nativeRootRect);
    const DockSpot spot = dockSpot(insetsOnScreen(m_appBar.panels(window), screen, root));
    const DockPlacement placement = dockPlacement(spot, screen, root, devicePixelRatio);
    if (m_docked && placement == m_placement)
        return;
    const bool first = !m_docked;
    m_placement = placement;
    m_appBar.reserve(window, m_placement);
    m_docked = true;

    const QRect wanted = toQRect(m_placement.window);
    setFixedSize(wanted.size());
    setGeometry(wanted);
    if (first)
        show();
    // Where the bar is to be by then: it may have docked anew meanwhile (a
    // panel that changes twice in a moment).
    QTimer::singleShot(kPlaceAgainMs, this, [this] {
        if (isVisible())
            setGeometry(toQRect(m_placement.window));
    });
    if (!first)
        Q_EMIT redocked();
}

void TTitleBar::placeAgainLater(QWidget *window)
{
    // The window manager may have put the window somewhere else on mapping
    // it (a tiling one does), or Qt may have the wrong idea of where it is.
    QTimer::singleShot(kPlaceAgainMs, window, [window, wanted = window->geometry()] {
        if (window->isVisible())
            window->setGeometry(wanted);
    });
}

void TTitleBar::setMainWindow(QWidget *mainBody)
{
    m_mainBody = mainBody;
    if (mainBody)
        mainBody->setWindowRole(QStringLiteral("quillbar-main"));
}

void TTitleBar::setClockText(const QString &text)
{
    DatePanel->setText(text);
}

void TTitleBar::setDiskText(const QString &text)
{
    disk->setText(text);
}

void TTitleBar::OpenClick()
{
    if (!m_mainBody)
        return;
    // On every desktop like the bar, so that it drops down on the one the
    // user is on; the window manager forgot that when it was hidden.
    m_appBar.keepOffTaskbar(m_mainBody->winId(), true);
    if (m_mainBody->isMinimized())
        m_mainBody->setWindowState(m_mainBody->windowState() & ~Qt::WindowMinimized);
    m_mainBody->show();
    placeAgainLater(m_mainBody);
    QTimer::singleShot(kPlaceAgainMs, m_mainBody, [this, window = m_mainBody] {
        if (!window->isVisible())
            return;
        m_appBar.keepOffTaskbar(window->winId(), true);
        // Once more: the window manager may have given the keyboard to the
        // main window as it came up.
        bringForward(DialogWindows::waitingOver(window));
    });
    m_mainBody->raise();
    // A dialog still waiting for an answer comes to the front instead.
    if (QDialog *waiting = DialogWindows::waitingOver(m_mainBody))
        bringForward(waiting);
    else
        m_mainBody->activateWindow();
}

void TTitleBar::bringForward(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

void TTitleBar::PutAwayClick()
{
    if (m_mainBody)
        m_mainBody->hide();
}

void TTitleBar::destroyClick()
{
    // Not close(): that would destroy the native window, and with it the
    // reserved strip, before the main window has saved the record. The bar
    // stays until it is destroyed last.
    Q_EMIT terminateRequested();
}

bool TTitleBar::event(QEvent *e)
{
    // A new native window has lost every property of the old one.
    if (e->type() == QEvent::WinIdChange && m_docked && internalWinId())
        m_appBar.reserve(internalWinId(), m_placement);
    return QWidget::event(e);
}

void TTitleBar::showEvent(QShowEvent *e)
{
    // Before the map: the window manager forgot the desktop on any hide.
    // Again after it, in case the map overtook the window manager.
    m_appBar.keepOffTaskbar(winId(), true);
    QTimer::singleShot(kPlaceAgainMs, this, [this] {
        if (isVisible())
            m_appBar.keepOffTaskbar(winId(), true);
    });
    QWidget::showEvent(e);
}

void TTitleBar::closeEvent(QCloseEvent *e)
{
    // Closed from outside: the same as "×".
    e->ignore();
    Q_EMIT terminateRequested();
}
