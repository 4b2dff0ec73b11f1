#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

// The edge decision and the geometry of the bar, kept free of any window
// system and of Qt, so that the X11 and the Windows docking share them and
// tests can drive them with tables. Everything that meets the window
// system is in device pixels; only the bar's window has logical ones too.

enum class DockEdge { Top, Bottom };

inline constexpr int kBarHeight = 32;

// What another window reserves, as _NET_WM_STRUT_PARTIAL has it: the width
// of the strip at each edge of the whole root window (0: nothing), and the
// span along that edge the strip covers (inclusive; by default all of it).
struct PanelStrut
{
    long left = 0;
    long right = 0;
    long top = 0;
    long bottom = 0;
    long leftStart = 0, leftEnd = LONG_MAX;
    long rightStart = 0, rightEnd = LONG_MAX;
    long topStart = 0, topEnd = LONG_MAX;
    long bottomStart = 0, bottomEnd = LONG_MAX;
};

struct BarRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const BarRect &) const = default;
};

// How far the panels reach into one screen from each of its edges.
struct ScreenInsets
{
    long left = 0;
    long right = 0;
    long top = 0;
    long bottom = 0;
    bool operator==(const ScreenInsets &) const = default;
};

// The part of the panels' strips that lies on the screen; strips on other
// screens of the root leave it free.
ScreenInsets insetsOnScreen(const std::vector<PanelStrut> &panels, const BarRect &screen,
                            const BarRect &root);

// The strips that the work area of the root leaves out and no panel window
// accounts for: a toolbar that the window manager draws itself, one strip
// across each edge of the root. announced: the panels that windows show
// (only how far each reaches in from each edge counts). ownStrut: the bar's
// own _NET_WM_STRUT_PARTIAL, all zero when it reserves nothing.
//
// The bar's own strip is in the work area too, and is never taken for a
// panel. Where it reaches as far as the work area's edge, it hides whatever
// lies under it: that edge keeps what lastSeen (the result of the previous
// reading) held, the strip seen there before the bar covered it.
PanelStrut outsideWorkArea(const BarRect &workArea, const BarRect &root,
                           const std::vector<PanelStrut> &announced,
                           const std::array<std::uint32_t, 12> &ownStrut, const PanelStrut &lastSeen);

// The strips of workAreaOnly (what outsideWorkArea gave) that the bar docks
// right against, its own strip reaching just barHeight past them, and that
// no panel window accounts for. The work area there is the bar's own edge:
// it cannot tell whether they are still there (a panel the window manager
// draws itself that went away). Those strips; the other edges zero.
PanelStrut hiddenByOwnStrip(const PanelStrut &workAreaOnly, const std::vector<PanelStrut> &announced,
                            const std::array<std::uint32_t, 12> &ownStrut, long barHeight);

// What the bar announces while the window manager shows whether the hidden
// strips are there: nothing at their edges, its place unchanged. Even its
// own height there would hide a panel thinner than the bar.
std::array<std::uint32_t, 12> checkingStrut(const std::array<std::uint32_t, 12> &ownStrut,
                                            const PanelStrut &hidden);

struct CheckedStrips
{
    // What outsideWorkArea would have found without the bar's strip.
    PanelStrut workAreaOnly;
    // Every hidden edge is held as deep as before, by the strip or by a
    // panel window: the bar keeps its place, and its whole strip comes back.
    bool unchanged = false;
};

// The work area read once the window manager has applied checking: a hidden
// strip is there as far as the work area then reaches, and gone where it
// reaches no further than the bar's strip.
CheckedStrips checkedOutsideWorkArea(const BarRect &workArea, const BarRect &root,
                                     const std::vector<PanelStrut> &announced,
                                     const std::array<std::uint32_t, 12> &checking,
                                     const PanelStrut &workAreaOnly, const PanelStrut &hidden);

// Where on the screen the bar goes: its edge, and how far from that edge
// its strip starts (the panel it docks against).
struct DockSpot
{
    DockEdge edge = DockEdge::Top;
    long inset = 0;
    bool operator==(const DockSpot &) const = default;
};

// The bar never covers a panel. A panel at the bottom puts it at the top;
// a panel at the top, left or right, and no panel at the bottom, puts it at
// the bottom; with panels at both the top and the bottom it goes at the top,
// right below the top panel; with no panel at all it takes the top.
DockSpot dockSpot(const ScreenInsets &taken);

// Where the bar goes and what it reserves.
struct DockPlacement
{
    DockEdge edge = DockEdge::Top;
    // The bar's window in logical pixels, as Qt places it.
    BarRect window;
    // The same in device pixels, for window systems that place by those.
    BarRect deviceWindow;
    // _NET_WM_STRUT_PARTIAL: left, right, top, bottom, then the start and
    // end (inclusive) of each of the four strips; device pixels, measured
    // from the edges of the whole root window.
    std::array<std::uint32_t, 12> strutPartial{};
    // _NET_WM_STRUT: the first four values of the above.
    std::array<std::uint32_t, 4> strut() const
    {
        return {strutPartial[0], strutPartial[1], strutPartial[2], strutPartial[3]};
    }
    bool operator==(const DockPlacement &) const = default;
};

// The bar at spot on the screen, inside the root window made of all
// screens; both in device pixels, with the screen's device pixel ratio.
// Qt keeps a screen's origin unscaled and scales only within the screen.
DockPlacement dockPlacement(const DockSpot &spot, const BarRect &screen, const BarRect &root,
                            double devicePixelRatio);
