#pragma once

#include "AppBar.h"

#include <QObject>

// Watches every window of the program and, just before each showing,
// keeps it off the taskbar and the window switcher: dialogs and message
// boxes too, which Qt gives no such state, and again after every hide,
// which makes the window manager forget it.
class KeepOffTaskbar : public QObject
{
    Q_OBJECT

public:
    // Installs itself on the application.
    KeepOffTaskbar(AppBar &appBar, QObject *parent = nullptr);
    ~KeepOffTaskbar() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppBar &m_appBar;
};
