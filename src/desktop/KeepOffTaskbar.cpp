#include "KeepOffTaskbar.h"

#include "TitleBar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kAgainAfterMapMs = 200;

} // namespace

KeepOffTaskbar::KeepOffTaskbar(AppBar &appBar, QObject *parent) : QObject(parent), m_appBar(appBar)
{
    QCoreApplication::instance()->installEventFilter(this);
}

KeepOffTaskbar::~KeepOffTaskbar()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool KeepOffTaskbar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    // Menus and tooltips bypass the window manager; they never get a button.
    const Qt::WindowType type = w->windowType();
    if (!w->isWindow() || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
        return false;
    const bool isBar = qobject_cast<TTitleBar *>(w) != nullptr;
    m_appBar.keepOffTaskbar(w->winId(), isBar);
    // A window shown again right after a hide can be mapped before the
    // window manager has finished forgetting it; say it again once mapped.
    QTimer::singleShot(kAgainAfterMapMs, w, [this, w, isBar] {
        if (w->isVisible())
            m_appBar.keepOffTaskbar(w->winId(), isBar);
    });
    return false;
}
