#include "AppBarWin32.h"

#include <windows.h>

namespace {

// The structure's own size: 36 in a 32-bit process. A 64-bit shell reads
// 48 bytes, so a fixed 36 there would hand it a short record.
static_assert(sizeof(void *) != 4 || sizeof(APPBARDATA) == 36);

APPBARDATA record(std::uintptr_t window)
{
    APPBARDATA abd{};
    abd.cbSize = sizeof(APPBARDATA);
    abd.hWnd = reinterpret_cast<HWND>(window);
    abd.uCallbackMessage = 0;
    return abd;
}

void processWaitingMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Leave it for the message loop, which is what it was meant for.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

} // namespace

std::vector<PanelStrut> AppBarWin32::panels(std::uintptr_t)
{
    APPBARDATA abd = record(0);
    // A failed query leaves the edge at 0, which would read as a taskbar at
    // the left; no answer means no taskbar.
    if (!m_shellMessage(ABM_GETTASKBARPOS, &abd))
        return {};
    PanelStrut taskbar;
    switch (abd.uEdge) {
    case ABE_LEFT:
        taskbar.left = 1;
        break;
    case ABE_TOP:
        taskbar.top = 1;
        break;
    case ABE_RIGHT:
        taskbar.right = 1;
        break;
    default:
        taskbar.bottom = 1;
        break;
    }
    return {taskbar};
}

void AppBarWin32::reserve(std::uintptr_t window, const DockPlacement &placement)
{
    const BarRect &r = placement.deviceWindow;
    APPBARDATA abd = record(window);
    abd.uEdge = placement.edge == DockEdge::Top ? ABE_TOP : ABE_BOTTOM;
    abd.rc.left = r.x;
    abd.rc.top = r.y;
    abd.rc.right = r.x + r.width;
    abd.rc.bottom = r.y + r.height;
    m_shellMessage(ABM_NEW, &abd);
    m_shellMessage(ABM_SETPOS, &abd);
    processWaitingMessages();
    // The place is our own computation, not the one the shell may hand back.
    SetWindowPos(reinterpret_cast<HWND>(window), HWND_TOPMOST, r.x, r.y, r.width, r.height, SWP_SHOWWINDOW);
}

void AppBarWin32::keepOffTaskbar(std::uintptr_t window, bool)
{
    const HWND hwnd = reinterpret_cast<HWND>(window);
    SetWindowLongA(hwnd, GWL_EXSTYLE, GetWindowLongA(hwnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
}

void AppBarWin32::release(std::uintptr_t window)
{
    APPBARDATA abd = record(window);
    m_shellMessage(ABM_REMOVE, &abd);
}

std::unique_ptr<AppBar> makeAppBar()
{
    return std::make_unique<AppBarWin32>();
}
