#include "X11AppBar.h"

#include <QGuiApplication>

// After Qt: Xlib-style names in xcb would clash with Qt's.
#include <xcb/xcb.h>

#include <algorithm>
#include <array>

namespace {

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The 32-bit values of a property; empty when it is missing or of another type.
std::vector<std::uint32_t> read32(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                                  xcb_atom_t type)
{
    const auto cookie = xcb_get_property(c, 0, window, property, type, 0, 1024);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    std::vector<std::uint32_t> values;
    if (reply && reply->format == 32 && reply->type == type) {
        const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
}

void write32(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
             const std::uint32_t *values, std::uint32_t count)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 32, count, values);
}

// A request to the window manager about a window it already manages; one
// that it does not manage yet is ignored, and the property counts instead.
void askWindowManager(xcb_connection_t *c, xcb_window_t window, xcb_atom_t type,
                      std::array<std::uint32_t, 5> data)
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
}

constexpr std::uint32_t kStateAdd = 1;
constexpr std::uint32_t kFromApplication = 1;

} // namespace

struct X11AppBar::Atoms
{
    xcb_atom_t clientList, strutPartial, strut, windowType, dock, desktop, state, skipTaskbar, skipPager;
};

X11AppBar::X11AppBar(xcb_connection_t *connection)
    : m_connection(connection), m_atoms(std::make_unique<Atoms>())
{
    xcb_connection_t *c = connection;
    *m_atoms = {intern(c, "_NET_CLIENT_LIST"),
                intern(c, "_NET_WM_STRUT_PARTIAL"),
                intern(c, "_NET_WM_STRUT"),
                intern(c, "_NET_WM_WINDOW_TYPE"),
                intern(c, "_NET_WM_WINDOW_TYPE_DOCK"),
                intern(c, "_NET_WM_DESKTOP"),
                intern(c, "_NET_WM_STATE"),
                intern(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                intern(c, "_NET_WM_STATE_SKIP_PAGER")};
}

X11AppBar::~X11AppBar() = default;

xcb_connection_t *X11AppBar::qtConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::vector<PanelStrut> X11AppBar::panels(std::uintptr_t ownWindow)
{
    xcb_connection_t *c = m_connection;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::vector<PanelStrut> found;
    for (const std::uint32_t window : read32(c, root, m_atoms->clientList, XCB_ATOM_WINDOW)) {
        if (window == ownWindow)
            continue;
        std::vector<std::uint32_t> s = read32(c, window, m_atoms->strutPartial, XCB_ATOM_CARDINAL);
        if (s.size() < 4)
            s = read32(c, window, m_atoms->strut, XCB_ATOM_CARDINAL);
        if (s.size() < 4)
            continue;
        const PanelStrut panel{long(s[0]), long(s[1]), long(s[2]), long(s[3])};
        if (panel.left > 0 || panel.right > 0 || panel.top > 0 || panel.bottom > 0)
            found.push_back(panel);
    }
    return found;
}

void X11AppBar::reserve(std::uintptr_t window, const DockPlacement &placement)
{
    xcb_connection_t *c = m_connection;
    const auto w = static_cast<xcb_window_t>(window);
    // The window manager reads the type only when the window is mapped.
    write32(c, w, m_atoms->windowType, XCB_ATOM_ATOM, &m_atoms->dock, 1);
    write32(c, w, m_atoms->strutPartial, XCB_ATOM_CARDINAL, placement.strutPartial.data(), 12);
    const auto strut = placement.strut();
    write32(c, w, m_atoms->strut, XCB_ATOM_CARDINAL, strut.data(), 4);
    keepOffTaskbar(window, true);
}

void X11AppBar::keepOffTaskbar(std::uintptr_t window, bool isBar)
{
    xcb_connection_t *c = m_connection;
    const auto w = static_cast<xcb_window_t>(window);
    // The window manager drops both properties when a window is hidden, and
    // Qt adds its own states to what it finds when it maps the window.
    std::vector<std::uint32_t> states = read32(c, w, m_atoms->state, XCB_ATOM_ATOM);
    for (const xcb_atom_t wanted : {m_atoms->skipTaskbar, m_atoms->skipPager})
        if (std::find(states.begin(), states.end(), wanted) == states.end())
            states.push_back(wanted);
    write32(c, w, m_atoms->state, XCB_ATOM_ATOM, states.data(), static_cast<std::uint32_t>(states.size()));
    askWindowManager(c, w, m_atoms->state,
                     {kStateAdd, m_atoms->skipTaskbar, m_atoms->skipPager, kFromApplication, 0});
    if (isBar) {
        write32(c, w, m_atoms->desktop, XCB_ATOM_CARDINAL, &kAllDesktops, 1);
        askWindowManager(c, w, m_atoms->desktop, {kAllDesktops, kFromApplication, 0, 0, 0});
    }
    xcb_flush(c);
}

void X11AppBar::release(std::uintptr_t window)
{
    xcb_connection_t *c = m_connection;
    const auto w = static_cast<xcb_window_t>(window);
    xcb_delete_property(c, w, m_atoms->strutPartial);
    xcb_delete_property(c, w, m_atoms->strut);
    xcb_flush(c);
}

std::unique_ptr<AppBar> makeAppBar()
{
    if (xcb_connection_t *c = X11AppBar::qtConnection())
        return std::make_unique<X11AppBar>(c);
    return std::make_unique<NoAppBar>();
}
