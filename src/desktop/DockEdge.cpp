#include "DockEdge.h"

#include <algorithm>

DockEdge dockEdgeForPanels(const std::vector<PanelStrut> &panels)
{
    const auto any = [&panels](auto reserves) { return std::any_of(panels.begin(), panels.end(), reserves); };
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
