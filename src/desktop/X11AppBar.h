#pragma once

#include "AppBar.h"

#include <memory>

struct xcb_connection_t;

// Docking through the window manager: the bar is a dock window with
// _NET_WM_STRUT_PARTIAL and _NET_WM_STRUT, on all desktops; the panels are
// the windows of _NET_CLIENT_LIST that reserve a strut. Uses Qt's own X
// connection, so the writes are ordered with Qt's map requests.
class X11AppBar : public AppBar
{
public:
    explicit X11AppBar(xcb_connection_t *connection);
    ~X11AppBar() override;

    // Qt's connection when the program runs on xcb; null otherwise (the
    // offscreen platform has the interface but no connection).
    static xcb_connection_t *qtConnection();

    std::vector<PanelStrut> panels(std::uintptr_t ownWindow) override;
    void reserve(std::uintptr_t window, const DockPlacement &placement) override;
    void keepOffTaskbar(std::uintptr_t window, bool isBar) override;
    void release(std::uintptr_t window) override;

private:
    struct Atoms;
    xcb_connection_t *m_connection;
    std::unique_ptr<Atoms> m_atoms;
};

// The platform's docking: X11 when Qt runs on xcb, none otherwise.
std::unique_ptr<AppBar> makeAppBar();
