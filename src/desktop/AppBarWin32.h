#pragma once

#include "AppBar.h"

#include <windows.h>

#include <shellapi.h>

// The shell's application desktop toolbar on Windows. Needs only
// <windows.h>; handles are the HWND as an integer.
class AppBarWin32 : public AppBar
{
public:
    // How the bar talks to the shell: SHAppBarMessage, or a stand-in with
    // its signature where a test needs the shell to fail.
    using ShellMessage = UINT_PTR(WINAPI *)(DWORD message, PAPPBARDATA data);

    explicit AppBarWin32(ShellMessage shellMessage = SHAppBarMessage) : m_shellMessage(shellMessage) {}

    // The taskbar's edge as the shell reports it, as a panel on that edge;
    // none when the shell cannot report one.
    std::vector<PanelStrut> panels(std::uintptr_t ownWindow) override;
    // Registers the bar without a callback message, reserves its strip,
    // lets waiting messages run and places the bar topmost, shown.
    void reserve(std::uintptr_t window, const DockPlacement &placement) override;
    // Adds the tool-window style.
    void keepOffTaskbar(std::uintptr_t window, bool everyDesktop) override;
    void release(std::uintptr_t window) override;

private:
    ShellMessage m_shellMessage;
};
