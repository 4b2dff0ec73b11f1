#pragma once

#include "AppBar.h"

#include <QList>
#include <QString>

#include <functional>

// Records what the bar asks of the window system; panels are set by the test.
class FakeAppBar : public AppBar
{
public:
    struct Call
    {
        QString what; // "panels", "reserve", "keepOff", "keepOffEveryDesktop", "release"
        std::uintptr_t window = 0;
    };

    std::vector<PanelStrut> panelsOnScreen;
    QList<Call> calls;
    DockPlacement reserved;
    // Runs inside reserve(), to look at the window at that moment.
    std::function<void()> onReserve;

    QStringList whats() const
    {
        QStringList out;
        for (const Call &c : calls)
            out << c.what;
        return out;
    }

    std::vector<PanelStrut> panels(std::uintptr_t own) override
    {
        calls.append({QStringLiteral("panels"), own});
        return panelsOnScreen;
    }
    void reserve(std::uintptr_t window, const DockPlacement &placement) override
    {
        calls.append({QStringLiteral("reserve"), window});
        reserved = placement;
        if (onReserve)
            onReserve();
    }
    void keepOffTaskbar(std::uintptr_t window, bool everyDesktop) override
    {
        calls.append({everyDesktop ? QStringLiteral("keepOffEveryDesktop") : QStringLiteral("keepOff"), window});
    }
    void release(std::uintptr_t window) override { calls.append({QStringLiteral("release"), window}); }
};
