/*
 * Turns panel strips and work-area readings into the bar's edge, its window rectangle and the
 * strut it reserves. Struts become per-screen insets, the insets choose a spot, and the spot
 * becomes a placement. Strips that show up only in the work area are found by subtraction, and the
 * bar's own strut can mask them; for that case the hidden strips are picked out, a strut with
 * those edges cleared is built, and the work area read under it is judged. Nothing is stored
 * between calls, so the caller passes in the previous result and the current strut.
 */
#include "DockEdge.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether the inclusive span [start, end] meets [from, from + length).
bool meets(long start, long end, long from, long length)
{
    // The end is compared without arithmetic, so the default LONG_MAX cannot overflow. A span
    // ending at 1919 misses a screen that starts at 1920.
    return start < from + length && end >= from;
}

long within(long reach, long length)
{
    // A strip that stops short of the screen gives a negative reach and counts as 0; one that runs
    // past it counts as the whole screen.
    return std::clamp(reach, 0L, length);
}

// How far the deepest of panels reaches in from each edge.
PanelStrut deepestOf(const std::vector<PanelStrut> &panels)
{
    PanelStrut deepest;
    for (const PanelStrut &p : panels) {
        deepest.left = std::max(deepest.left, p.left);
        deepest.right = std::max(deepest.right, p.right);
        deepest.top = std::max(deepest.top, p.top);
        deepest.bottom = std::max(deepest.bottom, p.bottom);
    }
    return deepest;
}

// The four edges in the order of _NET_WM_STRUT.
constexpr std::array<long PanelStrut::*, 4> kEdges{&PanelStrut::left, &PanelStrut::right, &PanelStrut::top,
                                                   &PanelStrut::bottom};

} // namespace

ScreenInsets insetsOnScreen(const std::vector<PanelStrut> &panels, const BarRect &screen, const BarRect &root)
{
    ScreenInsets taken;
    const long rootRight = long(root.x) + root.width;
    const long rootBottom = long(root.y) + root.height;
    const long screenRight = long(screen.x) + screen.width;
    const long screenBottom = long(screen.y) + screen.height;
    for (const PanelStrut &p : panels) {
        // Struts count from the root's edge, so the reach is moved to the screen's: a 30 px top
        // strip on a screen starting at y 1080 gives -1050, hence 0.
        if (p.top > 0 && meets(p.topStart, p.topEnd, screen.x, screen.width))
            taken.top = std::max(taken.top, within(root.y + p.top - screen.y, screen.height));
        // With a root 2000 high and a screen covering 0 to 1080, a bottom strut of 960 starts at
        // 1040 and takes 40 px of this screen.
        if (p.bottom > 0 && meets(p.bottomStart, p.bottomEnd, screen.x, screen.width))
            taken.bottom =
                std::max(taken.bottom, within(screenBottom - (rootBottom - p.bottom), screen.height));
        if (p.left > 0 && meets(p.leftStart, p.leftEnd, screen.y, screen.height))
            taken.left = std::max(taken.left, within(root.x + p.left - screen.x, screen.width));
        if (p.right > 0 && meets(p.rightStart, p.rightEnd, screen.y, screen.height))
            taken.right = std::max(taken.right, within(screenRight - (rootRight - p.right), screen.width));
    }
    return taken;
}

PanelStrut outsideWorkArea(const BarRect &workArea, const BarRect &root,
                           const std::vector<PanelStrut> &announced,
                           const std::array<std::uint32_t, 12> &ownStrut, const PanelStrut &lastSeen)
{
    const PanelStrut deepest = deepestOf(announced);
    const auto unaccounted = [](long reach, long byPanels, std::uint32_t own, long before) {
        reach = std::max(0L, reach);
        // The bar's own strut explains the whole reach, so this reading says nothing new: with a
        // 40 px strip under a 32 px bar, own and reach are both 72 and the remembered 40 is kept.
        if (own > 0 && reach <= long(own))
            return before;
        return reach > byPanels ? reach : 0L;
    };
    // Without a usable rectangle the differences below would pass for huge strips.
    if (workArea.width <= 0 || workArea.height <= 0 || root.width <= 0 || root.height <= 0)
        return {};
    PanelStrut p;
    p.left = unaccounted(long(workArea.x) - root.x, deepest.left, ownStrut[0], lastSeen.left);
    p.right = unaccounted(long(root.x) + root.width - workArea.x - workArea.width, deepest.right, ownStrut[1],
                          lastSeen.right);
    p.top = unaccounted(long(workArea.y) - root.y, deepest.top, ownStrut[2], lastSeen.top);
    p.bottom = unaccounted(long(root.y) + root.height - workArea.y - workArea.height, deepest.bottom,
                           ownStrut[3], lastSeen.bottom);
    return p;
}

PanelStrut hiddenByOwnStrip(const PanelStrut &workAreaOnly, const std::vector<PanelStrut> &announced,
                            const std::array<std::uint32_t, 12> &ownStrut, long barHeight)
{
    const PanelStrut byPanels = deepestOf(announced);
    PanelStrut hidden;
    for (std::size_t i = 0; i < kEdges.size(); ++i) {
        const auto edge = kEdges[i];
        const long strip = workAreaOnly.*edge;
        // Equality means the bar sits directly on the strip: 40 + 32 = 72. barHeight must
        // therefore be in device pixels, like the strut.
        if (strip > byPanels.*edge && long(ownStrut[i]) == strip + barHeight)
            hidden.*edge = strip;
    }
    return hidden;
}

std::array<std::uint32_t, 12> checkingStrut(const std::array<std::uint32_t, 12> &ownStrut,
                                            const PanelStrut &hidden)
{
    std::array<std::uint32_t, 12> checking = ownStrut;
    // kEdges follows the order of the strut's first four values, so one index serves both; the
    // spans from index 4 on stay as they were.
    for (std::size_t i = 0; i < kEdges.size(); ++i)
        if (hidden.*kEdges[i] > 0)
            checking[i] = 0;
    return checking;
}

CheckedStrips checkedOutsideWorkArea(const BarRect &workArea, const BarRect &root,
                                     const std::vector<PanelStrut> &announced,
                                     const std::array<std::uint32_t, 12> &checking,
                                     const PanelStrut &workAreaOnly, const PanelStrut &hidden)
{
    // Hidden edges lose their remembered depth, so a strip that is gone cannot come back through
    // lastSeen.
    PanelStrut unchecked = workAreaOnly;
    for (const auto edge : kEdges)
        if (hidden.*edge > 0)
            unchecked.*edge = 0;
    CheckedStrips checked{outsideWorkArea(workArea, root, announced, checking, unchecked), true};
    const PanelStrut byPanels = deepestOf(announced);
    for (const auto edge : kEdges)
        // A panel window that came meanwhile holds the edge just as well.
        if (hidden.*edge > 0 && std::max(checked.workAreaOnly.*edge, byPanels.*edge) != hidden.*edge)
            checked.unchanged = false;
    return checked;
}

DockSpot dockSpot(const ScreenInsets &taken)
{
    // Testing the bottom first also settles panels at both ends, with the top panel's depth as the
    // inset.
    if (taken.bottom > 0)
        return {DockEdge::Top, taken.top};
    if (taken.top > 0 || taken.left > 0 || taken.right > 0)
        return {DockEdge::Bottom, 0};
    return {DockEdge::Top, 0};
}

DockPlacement dockPlacement(const DockSpot &spot, const BarRect &screen, const BarRect &root,
                            double devicePixelRatio)
{
    const auto device = [devicePixelRatio](double logical) {
        return static_cast<int>(std::lround(logical * devicePixelRatio));
    };
    const auto logical = [devicePixelRatio](double device) {
        return static_cast<int>(std::lround(device / devicePixelRatio));
    };
    const int height = device(kBarHeight);
    // The inner max keeps the upper bound from going below 0, which std::clamp does not allow,
    // when the screen is lower than the bar.
    const long inset = std::clamp(spot.inset, 0L, long(std::max(0, screen.height - height)));

    DockPlacement p;
    p.edge = spot.edge;
    const int y = spot.edge == DockEdge::Top ? screen.y + int(inset) : screen.y + screen.height - height;
    p.deviceWindow = {screen.x, y, screen.width, height};
    // Only the offset within the screen is scaled: at ratio 1.5 on a 1080 px screen at y 0, a
    // bottom bar has y 1032 and logical y 688.
    p.window = {screen.x, screen.y + logical(y - screen.y), logical(screen.width), kBarHeight};

    // A negative value would wrap to a huge unsigned one.
    const auto cardinal = [](long v) {
        return static_cast<std::uint32_t>(std::max(0L, v));
    };
    const std::uint32_t startX = cardinal(long(screen.x) - root.x);
    // The end is inclusive, hence the -1: a 1920 px screen at the root's left spans 0 to 1919.
    const std::uint32_t endX = cardinal(long(screen.x) + screen.width - root.x - 1);
    if (spot.edge == DockEdge::Top) {
        // A screen lower than the root's top still reserves from the root's top.
        p.strutPartial[2] = cardinal(long(y) + height - root.y);
        p.strutPartial[8] = startX;
        p.strutPartial[9] = endX;
    } else {
        // The strut runs from the root's bottom, so it also takes in whatever root area lies below
        // this screen.
        p.strutPartial[3] = cardinal(long(root.y) + root.height - y);
        p.strutPartial[10] = startX;
        p.strutPartial[11] = endX;
    }
    return p;
}
