#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>

// After Qt: Xlib-style names in xcb would clash with Qt's.
#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

// The windows as the window manager sees them, read on a connection of the
// test's own rather than through Qt's.
class XcbProbe
{
public:
    XcbProbe();
    ~XcbProbe();
    XcbProbe(const XcbProbe &) = delete;
    XcbProbe &operator=(const XcbProbe &) = delete;

    bool connected() const;
    xcb_connection_t *connection() const { return m_c; }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char *name);
    std::vector<std::uint32_t> prop32(xcb_window_t w, const char *name, xcb_atom_t type);
    // A text property, as stored, whatever its type.
    QByteArray text(xcb_window_t w, const char *name);
    bool windowManagerRunning();
    // The window manager's clients.
    QList<xcb_window_t> clients();
    // The first desktop's; the bar is on all of them.
    QList<uint> workArea();
    QRect geometryOnRoot(xcb_window_t w);
    bool viewable(xcb_window_t w);
    bool hasState(xcb_window_t w, const char *state);
    // A dock window reserving `size` pixels at one edge ('T' or 'B') of the
    // 1024x768 screen; the caller destroys it. Not managed: a window the
    // window manager leaves alone, as a taskbar it draws itself.
    xcb_window_t makePanel(char edge, std::uint32_t size, bool managed = true);
    // A managed dock window without a strut, as a dock that hides itself.
    xcb_window_t makeDock(const QRect &rect);
    // Asks the window manager to show desktop (workspace) n, counted from 0.
    void switchDesktop(std::uint32_t n);
    // Asks the window manager to move w.
    void move(xcb_window_t w, const QPoint &to);

private:
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
};
