// The Windows docking and start-up registration, run for real (under Wine
// here). One line per check: "PASS", "FAIL" or "SKIP", then what was checked.
// The steps are separate runs so that the driving script can look at the
// registry and the screen between them.

#include "AppBarWin32.h"
#include "DockEdge.h"
#include "RunKeyWin32.h"

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kValueName[] = "Quillbar";
const COLORREF kBarColour = RGB(32, 96, 160);

// Counts the failed checks of this run. The step functions return it, and main turns it into the
// exit status.
int failures = 0;

// Takes a printf format and its arguments. The flush sends each line out at once, even into a
// pipe, so the lines before a crash or a wait are not lost.
void report(bool ok, const char *format, ...)
{
    std::printf("%s  ", ok ? "PASS" : "FAIL");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

// A skipped check leaves the failure count alone, so a run with skips can still succeed.
void skip(const char *check, const char *reason)
{
    std::printf("SKIP  %s: %s\n", check, reason);
    std::fflush(stdout);
}

// Wine's ntdll exports wine_get_version and the one in Windows does not, so finding the function
// is enough and it need not be called.
bool underWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// ---- Run key ---------------------------------------------------------------

struct RunValue
{
    LONG status = ERROR_FILE_NOT_FOUND;
    DWORD type = 0;
    std::string data; // as stored, with its terminating zero
};

RunValue readRunValue()
{
    RunValue v;
    HKEY key = nullptr;
    // A failure to open the key lands in the same status field as a failure to read the value. A
    // missing key and a missing value therefore both read as ERROR_FILE_NOT_FOUND.
    v.status = RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key);
    if (v.status != ERROR_SUCCESS)
        return v;
    DWORD size = 0;
    // With no buffer given, this call just reports the size in bytes, which the second call then
    // needs as room for the data.
    v.status = RegQueryValueExA(key, kValueName, nullptr, &v.type, nullptr, &size);
    if (v.status == ERROR_SUCCESS) {
        v.data.resize(size);
        v.status = RegQueryValueExA(key, kValueName, nullptr, &v.type,
                                    reinterpret_cast<BYTE *>(v.data.data()), &size);
        // The second call writes back the number of bytes it stored, and the string is set to that
        // length so that a comparison sees exactly the registry's bytes.
        v.data.resize(size);
    }
    RegCloseKey(key);
    return v;
}

std::string quoted(const std::string &path)
{
    // The zero is added as a string of length one, because appending "\0" as a literal would stop
    // at the zero and add nothing. For C:\a.exe, 8 characters, the result has 8 + 2 quotes + 1
    // zero = 11 bytes.
    return '"' + path + '"' + std::string(1, '\0');
}

// Long stand-in paths shortened, so that a line stays readable.
std::string brief(const std::string &s)
{
    if (s.size() <= 100)
        return s;
    // A 259-character path becomes its first 12 characters, three dots, its last 8 and "(259
    // characters)", so the drive and the extension stay visible.
    return s.substr(0, 12) + "..." + s.substr(s.size() - 8) + " (" + std::to_string(s.size()) +
           " characters)";
}

std::string shown(const RunValue &v)
{
    if (v.status != ERROR_SUCCESS)
        return "no value (error " + std::to_string(v.status) + ")";
    // The byte count includes the terminating zero, but the text is cut before it. Without a zero,
    // find gives npos and substr keeps the whole data.
    return "type " + std::to_string(v.type) + ", " + std::to_string(v.data.size()) +
           " bytes: " + brief(v.data.substr(0, v.data.find('\0')));
}

// The value must hold exactly the quoted path, its length counting the zero.
void checkRunValue(const char *what, const std::string &path)
{
    // The strings are compared by length as well as content, so a value stored without its zero,
    // without its quotes or with bytes left over fails here.
    const RunValue v = readRunValue();
    report(v.status == ERROR_SUCCESS && v.type == REG_SZ && v.data == quoted(path),
           "run key: %s: HKCU\\%s value %s is REG_SZ \"%s\" with its terminating zero (read: %s)", what,
           kRunKey, kValueName, brief(path).c_str(), shown(v).c_str());
}

const char *resultName(RunKeyWin32::AddResult r)
{
    switch (r) {
    case RunKeyWin32::AddResult::Added:
        return "added";
    case RunKeyWin32::AddResult::KeyNotOpened:
        return "key not opened";
    case RunKeyWin32::AddResult::WriteFailed:
        return "write failed";
    }
    return "?";
}

// Stand-ins for GetModuleFileNameA, which answer the way the system does.
DWORD WINAPI cutModuleFileName(HMODULE, LPSTR path, DWORD size)
{
    // Fills the buffer completely and returns its size, which is how the system signals a cut
    // path. With size 260 the string is 3 + 256 = 259 characters, and its zero makes 260 bytes
    // copied. The size has to be at least 4 for the subtraction to hold.
    std::string cut = "C:\\";
    cut.append(size - 1 - cut.size(), 'a');
    std::memcpy(path, cut.c_str(), size);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

// Returning 0 is the system's sign that no path could be had at all; the buffer is left as an
// empty string.
DWORD WINAPI missingModuleFileName(HMODULE, LPSTR path, DWORD size)
{
    if (size > 0)
        path[0] = '\0';
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
}

std::string longestPath()
{
    std::string p = "C:\\";
    // MAX_PATH is 260 and counts the terminating zero. The filler is 260 - 1 - 3 - 4 = 252
    // characters, so with "C:\" and ".exe" the path has 259, and one more would no longer fit.
    p.append(MAX_PATH - 1 - p.size() - 4, 'b');
    return p + ".exe";
}

DWORD WINAPI longestModuleFileName(HMODULE, LPSTR path, DWORD size)
{
    const std::string p = longestPath();
    // The zero needs room too: 259 characters fit a buffer of 260 but not one of 259, hence >= and
    // not >.
    if (p.size() >= size)
        return 0;
    std::memcpy(path, p.c_str(), p.size() + 1);
    return static_cast<DWORD>(p.size());
}

bool runKeyExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

int registerStep(const std::string &path, const char *what)
{
    // Looked up before registering, because afterwards the key's presence would say nothing about
    // the state the step started from.
    const bool keyBefore = runKeyExists();
    const RunKeyWin32::AddResult r = RunKeyWin32::addRunValue();
    report(r == RunKeyWin32::AddResult::Added,
           "run key: %s: registering reports success (%s; the Run key was %s)", what, resultName(r),
           keyBefore ? "there" : "missing");
    checkRunValue(what, path);
    return failures;
}

// Expects path to be registered already, since each refusal is followed by a check that the old
// value still stands. The last check stores the longest path in its place, so running this step
// again needs a new registration first.
int refuseStep(const std::string &path)
{
    const struct
    {
        const char *what;
        RunKeyWin32::ModuleFileName source;
    } refused[] = {{"a module path cut at MAX_PATH", cutModuleFileName},
                   {"a missing module path", missingModuleFileName}};
    for (const auto &c : refused) {
        const RunKeyWin32::AddResult r = RunKeyWin32::addRunValue(c.source);
        report(r == RunKeyWin32::AddResult::WriteFailed, "run key: %s is refused as a failed write (%s)",
               c.what, resultName(r));
        const std::string after = std::string("after refusing ") + c.what + " the value is unchanged";
        checkRunValue(after.c_str(), path);
    }
    // The refusal must not catch a path that just fits.
    const RunKeyWin32::AddResult r = RunKeyWin32::addRunValue(longestModuleFileName);
    report(r == RunKeyWin32::AddResult::Added,
           "run key: a %zu-character path, the longest that fits, is accepted (%s)", longestPath().size(),
           resultName(r));
    checkRunValue("the longest path", longestPath());
    return failures;
}

// Needs a registered value to start from, as removing a missing one counts as a failure.
int removeStep()
{
    report(RunKeyWin32::removeRunValue(), "run key: removing the registered value succeeds");
    const RunValue v = readRunValue();
    report(v.status == ERROR_FILE_NOT_FOUND, "run key: after removing, the value is gone (%s)",
           shown(v).c_str());
    return failures;
}

int removeMissingStep()
{
    const RunValue before = readRunValue();
    // With a value still there the removal below could succeed, and its failure would prove
    // nothing, so the step ends here instead.
    if (before.status != ERROR_FILE_NOT_FOUND) {
        report(false, "run key: the value should be missing before this step (%s)", shown(before).c_str());
        return failures;
    }
    report(!RunKeyWin32::removeRunValue(),
           "run key: removing a value that is not there fails (the notice \"deletion failed\" follows)");

    // The same without the key: it goes only when nothing else lives in it.
    HKEY key = nullptr;
    DWORD values = 0;
    DWORD subkeys = 0;
    // When the key cannot be opened, the block is passed over and the last check runs directly.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                         nullptr, nullptr, nullptr);
        RegCloseKey(key);
        // Deleting a key also deletes the values in it, so other programs' start-up entries would
        // be lost. Both counts have to be zero before the key may go.
        if (values != 0 || subkeys != 0) {
            skip("run key: removing without a Run key fails",
                 "the Run key holds other entries here and is left alone");
            return failures;
        }
        const LONG rc = RegDeleteKeyA(HKEY_CURRENT_USER, kRunKey);
        if (rc != ERROR_SUCCESS) {
            report(false, "run key: the empty Run key could not be deleted for the check (error %ld)", rc);
            return failures;
        }
    }
    report(!RunKeyWin32::removeRunValue(), "run key: removing when the Run key itself is missing fails");
    return failures;
}

// ---- App bar ----------------------------------------------------------------

struct Screen
{
    // Both sizes are read when a Screen is created and do not follow a later change of resolution.
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
};

RECT workArea()
{
    RECT r{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

bool sameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string text(const RECT &r)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%ld,%ld)-(%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return buf;
}

LRESULT CALLBACK barProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        // BeginPaint and EndPaint mark the window as drawn. If WM_PAINT were answered without
        // them, it would keep coming and the message loop would not run dry.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH brush = CreateSolidBrush(kBarColour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        r.left += 8;
        DrawTextA(dc, "Quillbar  (Wine app bar check)", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND newTopLevelWindow(const char *title)
{
    static const char kClass[] = "QuillbarWineCheck";
    // The window class can be registered once per process, while this function runs for every bar
    // and every probe. The flag stays false after a failed attempt, so the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = barProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.lpszClassName = kClass;
        registered = RegisterClassA(&wc) != 0;
    }
    // Without WS_VISIBLE the window starts hidden. A probe therefore stays off the screen, and a
    // bar appears only when the docking code shows it.
    return CreateWindowExA(0, kClass, title, WS_POPUP, 0, 0, 100, kBarHeight, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

void runMessages(DWORD milliseconds)
{
    // The queue is emptied at least once, even for 0 milliseconds. Each wait ends after 20 ms or
    // on new input, so the time is checked regularly without a busy loop. The unsigned subtraction
    // stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32.
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    } while (GetTickCount() - start < milliseconds);
}

// The strip at an edge, the way a bar asks the shell for it.
RECT edgeStrip(UINT edge, const Screen &s)
{
    // Any edge other than the top gets the bottom strip, so callers pass ABE_TOP or ABE_BOTTOM.
    if (edge == ABE_TOP)
        return {0, 0, s.width, kBarHeight};
    return {0, s.height - kBarHeight, s.width, s.height};
}

// What the shell proposes to a newcomer at the edge: moved aside by the
// strips that bars registered before it hold.
RECT probeQueryPos(UINT edge, const Screen &s)
{
    HWND probe = newTopLevelWindow("probe");
    APPBARDATA abd{};
    abd.cbSize = sizeof abd;
    abd.hWnd = probe;
    // The shell answers position queries for registered bars, so the probe signs up first. It asks
    // but does not send ABM_SETPOS, and so it claims no strip of its own.
    SHAppBarMessage(ABM_NEW, &abd);
    abd.uEdge = edge;
    abd.rc = edgeStrip(edge, s);
    SHAppBarMessage(ABM_QUERYPOS, &abd);
    const RECT proposed = abd.rc;
    // The probe signs off while its window still exists. A leftover registration could disturb the
    // probes and bars that come later.
    SHAppBarMessage(ABM_REMOVE, &abd);
    DestroyWindow(probe);
    return proposed;
}

// The shell's answer for the taskbar, scripted for the cases the real shell
// here does not give. -1: the query fails.
int scriptedTaskbarEdge = -1;

UINT_PTR WINAPI scriptedShell(DWORD message, PAPPBARDATA data)
{
    // Just the taskbar query is scripted. All other messages go on to the real shell, so the
    // strips in the scripted cases are really reserved and can be probed.
    if (message != ABM_GETTASKBARPOS)
        return SHAppBarMessage(message, data);
    if (scriptedTaskbarEdge < 0)
        return FALSE;
    // Only the edge is filled in; the rectangle stays as the caller set it.
    data->uEdge = static_cast<UINT>(scriptedTaskbarEdge);
    return TRUE;
}

const char *edgeName(int edge)
{
    // Values outside the four edges, such as the -1 used for a failed query, come out as "none".
    switch (edge) {
    case ABE_LEFT:
        return "left";
    case ABE_TOP:
        return "top";
    case ABE_RIGHT:
        return "right";
    case ABE_BOTTOM:
        return "bottom";
    }
    return "none";
}

// The bar's rule, written out apart from the code under test.
UINT expectedBarEdge(bool taskbarFound, int taskbarEdge)
{
    // A taskbar at the bottom, or none found, sends the bar to the top. A taskbar at the left, top
    // or right sends it to the bottom.
    if (!taskbarFound || taskbarEdge == ABE_BOTTOM)
        return ABE_TOP;
    return ABE_BOTTOM;
}

// Docks a bar window the way the program's title bar does.
HWND dockBar(AppBarWin32 &appBar, const Screen &s)
{
    HWND bar = newTopLevelWindow("Quillbar");
    const auto window = reinterpret_cast<std::uintptr_t>(bar);
    appBar.keepOffTaskbar(window, true);
    const BarRect screen{0, 0, s.width, s.height};
    const DockPlacement placement =
        dockPlacement(dockSpot(insetsOnScreen(appBar.panels(window), screen, screen)), screen, screen, 1.0);
    appBar.reserve(window, placement);
    // Gives the window time to handle the messages that docking caused before its position is
    // measured.
    runMessages(100);
    return bar;
}

// The window sits on the strip of the expected edge, and the shell holds
// that strip for it.
void checkDocked(const char *taskbar, HWND bar, UINT edge, const Screen &s, const RECT &freeProbe)
{
    RECT actual{};
    GetWindowRect(bar, &actual);
    const RECT wanted = edgeStrip(edge, s);
    report(sameRect(actual, wanted), "app bar: taskbar %s -> bar at the %s edge, window %s (wanted %s)",
           taskbar, edgeName(edge), text(actual).c_str(), text(wanted).c_str());

    // A second bar asks for the same strip and has to be pushed inwards by at least kBarHeight
    // from where it landed before docking. If the free top was 0 and the height were 30, a
    // proposed top of 30 or more passes; at the bottom of a 768-pixel screen, 738 or less.
    const RECT proposed = probeQueryPos(edge, s);
    const bool heldByBar = edge == ABE_TOP ? proposed.top >= freeProbe.top + kBarHeight
                                           : proposed.bottom <= freeProbe.bottom - kBarHeight;
    report(heldByBar,
           "app bar: taskbar %s -> ABM_QUERYPOS of another bar at the %s edge is moved past the strip: %s",
           taskbar, edgeName(edge), text(proposed).c_str());
}

void checkReleased(const char *taskbar, UINT edge, const Screen &s, const RECT &freeProbe)
{
    // With the strip given up, the newcomer must get exactly the place it was offered before any
    // bar docked. This holds only after release has been called for the bar.
    const RECT proposed = probeQueryPos(edge, s);
    report(sameRect(proposed, freeProbe),
           "app bar: taskbar %s -> after ABM_REMOVE another bar gets the strip %s back", taskbar,
           text(proposed).c_str());
}

// Docks against the real taskbar first, then against scripted ones. A null holdFile means that
// nobody wants a look at the docked bar, and the step goes on without waiting.
int appBarStep(const char *holdFile)
{
    const Screen s;
    const bool wine = underWine();
    const char *wineWorkArea = "Wine's X11 driver keeps the X server's _NET_WORKAREA as the work area; "
                               "app bars do not change it";

    // What the real shell says about its taskbar, asked directly.
    APPBARDATA query{};
    query.cbSize = sizeof query;
    const bool found = SHAppBarMessage(ABM_GETTASKBARPOS, &query) != 0;
    const int taskbarEdge = found ? static_cast<int>(query.uEdge) : -1;
    const UINT edge = expectedBarEdge(found, taskbarEdge);
    char taskbar[96];
    std::snprintf(taskbar, sizeof taskbar, "%s (as the shell reports it)",
                  found ? edgeName(taskbarEdge) : "none");

    // Both edges are probed before any bar docks, because these answers are the baseline for every
    // later check. The scripted cases may use the edge that the real taskbar does not lead to.
    const RECT freeTop = probeQueryPos(ABE_TOP, s);
    const RECT freeBottom = probeQueryPos(ABE_BOTTOM, s);
    const RECT &freeProbe = edge == ABE_TOP ? freeTop : freeBottom;
    const RECT areaBefore = workArea();

    AppBarWin32 appBar;
    HWND bar = dockBar(appBar, s);
    checkDocked(taskbar, bar, edge, s, freeProbe);
    const LONG_PTR exStyle = GetWindowLongPtrA(bar, GWL_EXSTYLE);
    report(IsWindowVisible(bar) && (exStyle & WS_EX_TOPMOST) && (exStyle & WS_EX_TOOLWINDOW),
           "app bar: the bar is shown, topmost and a tool window (no taskbar button)");

    RECT areaWanted = areaBefore;
    // max and min keep an area that something else has already narrowed further. If the area began
    // at 40 and the bar were 30 high, the wanted top would stay 40.
    if (edge == ABE_TOP)
        areaWanted.top = std::max<LONG>(areaBefore.top, kBarHeight);
    else
        areaWanted.bottom = std::min<LONG>(areaBefore.bottom, s.height - kBarHeight);
    const RECT areaDocked = workArea();
    // Three outcomes follow: the area shrank as wanted, it stayed unchanged under Wine and the
    // check is skipped, or it is a failure. The flag is used again after the release, since an
    // area that did not shrink cannot show that it was given back.
    const bool workAreaFollows = sameRect(areaDocked, areaWanted);
    if (workAreaFollows)
        report(true, "app bar: SPI_GETWORKAREA loses the strip: %s -> %s", text(areaBefore).c_str(),
               text(areaDocked).c_str());
    else if (wine && sameRect(areaDocked, areaBefore))
        skip("app bar: SPI_GETWORKAREA loses the strip", wineWorkArea);
    else
        report(false, "app bar: SPI_GETWORKAREA loses the strip: %s -> %s (wanted %s)",
               text(areaBefore).c_str(), text(areaDocked).c_str(), text(areaWanted).c_str());

    if (holdFile) {
        // The script takes its screenshot of the docked bar, then answers.
        std::printf("DOCKED %s\n", text(edgeStrip(edge, s)).c_str());
        std::fflush(stdout);
        const DWORD start = GetTickCount();
        // Waits until the script creates the hold file, for at most 120000 ms, so a script that
        // died does not hang the run. Messages are handled meanwhile, which keeps the bar painted
        // for the screenshot.
        while (GetFileAttributesA(holdFile) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 120000)
            runMessages(50);
    }

    // Released while the window still exists, because the shell knows the bar by its handle.
    appBar.release(reinterpret_cast<std::uintptr_t>(bar));
    DestroyWindow(bar);
    checkReleased(taskbar, edge, s, freeProbe);
    const RECT areaReleased = workArea();
    if (workAreaFollows)
        report(sameRect(areaReleased, areaBefore), "app bar: ABM_REMOVE gives the work area back: %s",
               text(areaReleased).c_str());
    else
        skip("app bar: ABM_REMOVE gives the work area back", wineWorkArea);

    // The taskbar answers the real shell here does not give, through the
    // bar's own seam to the shell.
    const struct
    {
        int scripted;
        const char *taskbar;
    } cases[] = {{-1, "query fails"}, {ABE_LEFT, "left"}, {ABE_TOP, "top"}, {ABE_RIGHT, "right"}};
    // Each case has its own bar and releases it before the next one docks. A strip still held
    // would push the next bar's probe away from the baseline taken at the start.
    for (const auto &c : cases) {
        // Set before docking, because scriptedShell reads it at the moment it is asked.
        scriptedTaskbarEdge = c.scripted;
        // The failing query, -1, wants the top edge; the left, top and right taskbars want the
        // bottom.
        const UINT wanted = expectedBarEdge(c.scripted >= 0, c.scripted);
        const RECT &free = wanted == ABE_TOP ? freeTop : freeBottom;
        AppBarWin32 scripted(scriptedShell);
        HWND b = dockBar(scripted, s);
        checkDocked(c.taskbar, b, wanted, s, free);
        scripted.release(reinterpret_cast<std::uintptr_t>(b));
        DestroyWindow(b);
        checkReleased(c.taskbar, wanted, s, free);
    }
    return failures;
}

} // namespace

// Runs one step per call. The exit status is 0 when no check failed, 1 when some did and 2 for a
// wrong command line. Comparing the count with 0 keeps two failures from looking like a usage
// error.
int main(int argc, char **argv)
{
    const std::string step = argc > 1 ? argv[1] : "";
    // For appbar this second argument is the hold file and may be missing; register and refuse
    // need it as the expected path and otherwise end in the usage text.
    const char *path = argc > 2 ? argv[2] : nullptr;
    if (step == "register" && path)
        return registerStep(path, argc > 3 ? argv[3] : "registering") != 0;
    if (step == "refuse" && path)
        return refuseStep(path) != 0;
    if (step == "remove")
        return removeStep() != 0;
    if (step == "remove-missing")
        return removeMissingStep() != 0;
    if (step == "appbar")
        return appBarStep(path) != 0;
    std::fprintf(
        stderr,
        "usage: %s register <expected path> [what] | refuse <expected path> | remove | remove-missing "
        "| appbar [hold file]\n",
        argv[0]);
    return 2;
}
