#pragma once

#include <vector>

// The edge decision of the bar, kept free of any window system so that the
// X11 and the Windows docking share it and tests can drive it with tables.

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
