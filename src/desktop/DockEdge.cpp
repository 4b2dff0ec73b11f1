#include "DockEdge.h"

#include <algorithm>
#include <cmath>

DockEdge dockEdgeForPanels(const std::vector<PanelStrut> &panels)
{
    const auto any = [&panels](auto reserves) {
        return std::any_of(panels.begin(), panels.end(), reserves);
    };
    if (any([](const PanelStrut &p) { return p.bottom > 0; }))
        return DockEdge::Top;
    if (any([](const PanelStrut &p) { return p.top > 0 || p.left > 0 || p.right > 0; }))
        return DockEdge::Bottom;
    return DockEdge::Top;
}

int barTop(DockEdge edge, int screenHeight)
{
    return edge == DockEdge::Top ? 0 : screenHeight - kBarHeight;
}

namespace {

std::uint32_t device(int logical, double ratio)
{
    return static_cast<std::uint32_t>(std::max(0L, std::lround(logical * ratio)));
}

} // namespace

DockPlacement dockPlacement(DockEdge edge, const BarRect &screen, const BarRect &desktop,
                            double devicePixelRatio)
{
    DockPlacement p;
    p.edge = edge;
    p.window = {screen.x, screen.y + barTop(edge, screen.height), screen.width, kBarHeight};
    const auto scaled = [devicePixelRatio](int v) {
        return static_cast<int>(std::lround(v * devicePixelRatio));
    };
    p.deviceWindow = {scaled(p.window.x), scaled(p.window.y), scaled(p.window.width),
                      scaled(p.window.height)};

    const std::uint32_t startX = device(screen.x - desktop.x, devicePixelRatio);
    const std::uint32_t endX = device(screen.x + screen.width - desktop.x, devicePixelRatio) - 1;
    if (edge == DockEdge::Top) {
        // A screen lower than the desktop's top still reserves from the root's top.
        p.strutPartial[2] = device(p.window.y + kBarHeight - desktop.y, devicePixelRatio);
        p.strutPartial[8] = startX;
        p.strutPartial[9] = endX;
    } else {
        p.strutPartial[3] = device(desktop.y + desktop.height - p.window.y, devicePixelRatio);
        p.strutPartial[10] = startX;
        p.strutPartial[11] = endX;
    }
    return p;
}
