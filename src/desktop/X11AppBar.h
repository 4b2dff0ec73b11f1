#pragma once

#include "AppBar.h"

#include <QRect>

#include <map>
#include <memory>
#include <optional>

struct xcb_connection_t;

// Docking through the window manager: the bar is a dock window with
// _NET_WM_STRUT_PARTIAL and _NET_WM_STRUT, on all desktops. The panels are
// learned from every source: the clients and the other shown top-level
// windows with a strut or of the dock type, and what _NET_WORKAREA leaves
// out. Uses Qt's own X connection, so the writes are ordered with Qt's map
// requests.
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
    void keepOffTaskbar(std::uintptr_t window, bool everyDesktop) override;
    void release(std::uintptr_t window) override;
    void watchPanels(std::function<void()> changed) override;

private:
    struct Atoms;
    class RootWatch;
    struct Probe;
    struct Reserved
    {
        std::uintptr_t window;
        DockPlacement placement;
    };
    // What the windows reserve: each its strut, or as a dock the strip it
    // lies in. The windows that reserve something are added to reserving.
    std::vector<PanelStrut> reservedBy(const std::vector<std::uint32_t> &windows, const QRect &root,
                                       std::vector<std::uint32_t> &reserving);
    // The clients that are docks or have a strut, the bar itself left out.
    std::vector<std::uint32_t> panelClients();
    // The strips only the work area shows; checks those the bar's own strip
    // hides, once after each change of the work area that the bar did not
    // make itself.
    void readWorkArea(const BarRect &workArea, const BarRect &root, const std::vector<PanelStrut> &announced);
    // Writes the strut the window manager is to apply to the bar's window;
    // newsCounts: false for the strut that comes back after a check.
    void announce(const std::array<std::uint32_t, 12> &strutPartial, bool newsCounts = true);
    // The window manager has redone the work area after the bar's last
    // strut, or has not in time.
    void workAreaAnswered(bool answered);

    xcb_connection_t *m_connection;
    std::unique_ptr<Atoms> m_atoms;
    std::optional<Reserved> m_reserved;
    std::unique_ptr<RootWatch> m_watch;
    // The strip each dock without a strut was last seen in.
    std::map<std::uint32_t, PanelStrut> m_dockEdges;
    // The strips only the work area shows, as last read.
    PanelStrut m_workAreaOnly;
    // The strut last written on the bar's window.
    std::optional<std::array<std::uint32_t, 12>> m_announced;
    std::uint32_t m_announcedBy = 0;
    // Someone else changed the work area since it was last read.
    bool m_workAreaNews = false;
    // Hidden strips being checked: the strut announced meanwhile, and
    // whether the window manager has applied it yet.
    struct Check
    {
        std::array<std::uint32_t, 12> strut;
        PanelStrut hidden;
        bool answered = false;
    };
    std::optional<Check> m_check;
};
