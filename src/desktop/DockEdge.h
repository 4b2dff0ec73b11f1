#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The edge decision and the geometry of the bar, kept free of any window
// system and of Qt, so that the X11 and the Windows docking share them and
// tests can drive them with tables.

enum class DockEdge { Top, Bottom };

inline constexpr int kBarHeight = 32;

// What another window reserves at each screen edge, in pixels (0: nothing).
struct PanelStrut
{
    long left = 0;
    long right = 0;
    long top = 0;
    long bottom = 0;
};

// A panel at the bottom puts the bar at the top, whatever else there is;
// otherwise a panel at the top, left or right puts it at the bottom; with no
// panel at all the bar takes the top.
DockEdge dockEdgeForPanels(const std::vector<PanelStrut> &panels);

// The y of the bar's window on a screen of the given height.
int barTop(DockEdge edge, int screenHeight);

struct BarRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const BarRect &) const = default;
};

// Where the bar goes and what it reserves.
struct DockPlacement
{
    DockEdge edge = DockEdge::Top;
    // The bar's window and the strip it reserves, in logical pixels.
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
};

// The bar on the given screen (logical pixels), inside a desktop made of
// all screens (logical pixels), with the screens' device pixel ratio.
DockPlacement dockPlacement(DockEdge edge, const BarRect &screen, const BarRect &desktop,
                            double devicePixelRatio);
