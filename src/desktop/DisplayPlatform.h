#pragma once

#include <QByteArray>
#include <QString>

// How the program reaches the screen. The bar docks only through X11: in a
// Wayland session it runs through XWayland, where the compositor honours
// the bar's strip (KDE, GNOME), unless the user chose a platform himself.

struct DisplayEnvironment
{
    QByteArray qpaPlatform;    // QT_QPA_PLATFORM
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray sessionType;    // XDG_SESSION_TYPE
    QByteArray x11Display;     // DISPLAY

    static DisplayEnvironment fromProcess();
};

enum class DisplayPlatform {
    AsChosen,   // Qt's own choice, or the one the user set
    X11,        // the xcb platform, through XWayland
    NoX11Server // a Wayland session without XWayland: the bar cannot dock
};

DisplayPlatform displayPlatform(const DisplayEnvironment &env);

// What the program says when it cannot run, in the message box title's
// language.
QString noX11ServerMessage();
