#pragma once

#include "DockEdge.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The window system's side of docking the bar. Windows are named by their
// native handle as a plain integer, so an implementation needs nothing but
// its platform's own headers.
class AppBar
{
public:
    virtual ~AppBar() = default;

    // What the panels on the screen (the taskbar) reserve, ownWindow left out.
    virtual std::vector<PanelStrut> panels(std::uintptr_t ownWindow) = 0;

    // Makes window the docked bar of placement, reserving its strip, and
    // puts it above ordinary windows. Runs before the window is first shown,
    // and again when its native window was made anew.
    virtual void reserve(std::uintptr_t window, const DockPlacement &placement) = 0;

    // Runs before each showing of any window of the program, and once more
    // just after it: no taskbar button and no place in the window switcher.
    // everyDesktop: the window also stays on every desktop (workspace), as
    // the docked bar does and the main window it drops down.
    virtual void keepOffTaskbar(std::uintptr_t window, bool everyDesktop) = 0;

    // Gives the strip back.
    virtual void release(std::uintptr_t window) = 0;

    // changed runs whenever the panels may have come, gone or moved (a
    // panel that starts again after a change of the screen, say), in the
    // message loop; an empty one stops that. Not every system tells.
    virtual void watchPanels(std::function<void()> changed) { (void)changed; }
};

// For a platform without docking (the offscreen one): no panels, nothing
// reserved.
class NoAppBar : public AppBar
{
public:
    std::vector<PanelStrut> panels(std::uintptr_t) override { return {}; }
    void reserve(std::uintptr_t, const DockPlacement &) override {}
    void keepOffTaskbar(std::uintptr_t, bool) override {}
    void release(std::uintptr_t) override {}
};

// The platform's docking, chosen by the build: X11 where X11 is (none when
// Qt runs on another platform, as the offscreen one), the shell's app bar
// on Windows, none elsewhere. Each platform's file defines it.
std::unique_ptr<AppBar> makeAppBar();
