#include "X11AppBar.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>

// After Qt: Xlib-style names in xcb would clash with Qt's.
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <functional>

namespace {

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// How deep below the root a panel is looked for inside the frames.
constexpr int kFrameLevels = 3;

xcb_window_t rootWindow(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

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
    xcb_send_event(c, 0, rootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
}

constexpr std::uint32_t kStateAdd = 1;
constexpr std::uint32_t kFromApplication = 1;

} // namespace

struct X11AppBar::Atoms
{
    xcb_atom_t clientList, strutPartial, strut, windowType, dock, desktop, state, skipTaskbar, skipPager,
        workArea, currentDesktop;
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
                intern(c, "_NET_WM_STATE_SKIP_PAGER"),
                intern(c, "_NET_WORKAREA"),
                intern(c, "_NET_CURRENT_DESKTOP")};
}

// Changes of the root's client list and work area, which Qt asks the X
// server for anyway, and of the panels themselves: a panel that moves into
// place, shows, hides or changes its strut after it appeared in the list
// (Xfce's dock settles at the bottom a moment later) changes nothing on the
// root.
class X11AppBar::RootWatch : public QAbstractNativeEventFilter
{
public:
    RootWatch(X11AppBar &bar, std::function<void()> changed)
        : m_bar(bar), m_root(rootWindow(bar.m_connection)), m_changed(std::move(changed))
    {
        watchPanelWindows();
        qGuiApp->installNativeEventFilter(this);
    }
    ~RootWatch() override { qGuiApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY: {
            const auto *property = static_cast<const xcb_property_notify_event_t *>(message);
            const Atoms &atoms = *m_bar.m_atoms;
            if (property->window == m_root) {
                if (property->atom == atoms.clientList)
                    watchPanelWindows();
                if (property->atom == atoms.clientList || property->atom == atoms.workArea)
                    m_changed();
            } else if (watched(property->window) &&
                       (property->atom == atoms.strutPartial || property->atom == atoms.strut)) {
                m_changed();
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY:
            changedIfWatched(static_cast<const xcb_configure_notify_event_t *>(message));
            break;
        case XCB_MAP_NOTIFY:
            changedIfWatched(static_cast<const xcb_map_notify_event_t *>(message));
            break;
        case XCB_UNMAP_NOTIFY:
            changedIfWatched(static_cast<const xcb_unmap_notify_event_t *>(message));
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool watched(xcb_window_t window) const
    {
        return std::find(m_panels.begin(), m_panels.end(), window) != m_panels.end();
    }

    template <typename Event> void changedIfWatched(const Event *event)
    {
        if (watched(event->window))
            m_changed();
    }

    // Asks for the moves, mapping and strut changes of the clients that are
    // panels. A client gone in the meantime is no error worth a word.
    void watchPanelWindows()
    {
        xcb_connection_t *c = m_bar.m_connection;
        const std::vector<xcb_window_t> panels = m_bar.panelClients();
        for (const xcb_window_t window : panels) {
            if (watched(window))
                continue;
            const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_discard_reply(
                c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask).sequence);
        }
        m_panels = panels;
        xcb_flush(c);
    }

    X11AppBar &m_bar;
    xcb_window_t m_root;
    std::function<void()> m_changed;
    std::vector<xcb_window_t> m_panels;
};

X11AppBar::~X11AppBar() = default;

void X11AppBar::watchPanels(std::function<void()> changed)
{
    m_watch.reset();
    if (changed)
        m_watch = std::make_unique<RootWatch>(*this, std::move(changed));
}

xcb_connection_t *X11AppBar::qtConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

namespace {

PanelStrut fromStrut(const std::vector<std::uint32_t> &s)
{
    PanelStrut p{long(s[0]), long(s[1]), long(s[2]), long(s[3])};
    if (s.size() >= 12) {
        p.leftStart = s[4], p.leftEnd = s[5], p.rightStart = s[6], p.rightEnd = s[7];
        p.topStart = s[8], p.topEnd = s[9], p.bottomStart = s[10], p.bottomEnd = s[11];
    }
    return p;
}

bool reservesAny(const PanelStrut &p)
{
    return p.left > 0 || p.right > 0 || p.top > 0 || p.bottom > 0;
}

QRect geometryOnRoot(xcb_connection_t *c, xcb_window_t window, xcb_window_t root)
{
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_translate_coordinates_reply_t *t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    QRect r;
    if (g && t)
        r = QRect(t->dst_x, t->dst_y, g->width, g->height);
    free(g);
    free(t);
    return r;
}

// A dock without a strut (one that hides itself, say) still holds the edge
// it lies against: the strip from that edge to its far side.
PanelStrut fromDockGeometry(const QRect &dock, const QRect &root)
{
    PanelStrut p;
    if (dock.isEmpty())
        return p;
    if (dock.width() >= dock.height()) {
        p.topStart = p.bottomStart = dock.left();
        p.topEnd = p.bottomEnd = dock.right();
        if (dock.center().y() < root.center().y())
            p.top = dock.bottom() + 1 - root.top();
        else
            p.bottom = root.bottom() + 1 - dock.top();
    } else {
        p.leftStart = p.rightStart = dock.top();
        p.leftEnd = p.rightEnd = dock.bottom();
        if (dock.center().x() < root.center().x())
            p.left = dock.right() + 1 - root.left();
        else
            p.right = root.right() + 1 - dock.left();
    }
    return p;
}

} // namespace

PanelStrut X11AppBar::reservedBy(std::uint32_t window, const QRect &root)
{
    xcb_connection_t *c = m_connection;
    std::vector<std::uint32_t> s = read32(c, window, m_atoms->strutPartial, XCB_ATOM_CARDINAL);
    if (s.size() < 12)
        s = read32(c, window, m_atoms->strut, XCB_ATOM_CARDINAL);
    if (s.size() >= 4) {
        const PanelStrut p = fromStrut(s);
        if (reservesAny(p))
            return p;
    }
    if (!isDock(window))
        return {};
    // A dock that hides itself slides off the screen and back: it keeps the
    // edge it was last seen against, so that the bar does not jump to that
    // edge and back each time.
    const PanelStrut p = fromDockGeometry(geometryOnRoot(c, window, rootWindow(c)), root);
    if (reservesAny(p)) {
        m_dockEdges[window] = p;
        return p;
    }
    const auto known = m_dockEdges.find(window);
    return known != m_dockEdges.end() ? known->second : PanelStrut{};
}

bool X11AppBar::isDock(std::uint32_t window)
{
    const std::vector<std::uint32_t> types = read32(m_connection, window, m_atoms->windowType, XCB_ATOM_ATOM);
    return std::find(types.begin(), types.end(), m_atoms->dock) != types.end();
}

std::vector<std::uint32_t> X11AppBar::panelClients()
{
    xcb_connection_t *c = m_connection;
    std::vector<std::uint32_t> panels;
    for (const std::uint32_t window : read32(c, rootWindow(c), m_atoms->clientList, XCB_ATOM_WINDOW)) {
        if (m_reserved && window == m_reserved->window)
            continue;
        if (isDock(window) || !read32(c, window, m_atoms->strutPartial, XCB_ATOM_CARDINAL).empty() ||
            !read32(c, window, m_atoms->strut, XCB_ATOM_CARDINAL).empty())
            panels.push_back(window);
    }
    return panels;
}

std::vector<PanelStrut> X11AppBar::panels(std::uintptr_t ownWindow)
{
    xcb_connection_t *c = m_connection;
    const xcb_window_t root = rootWindow(c);
    const QRect rootRect = geometryOnRoot(c, root, root);
    std::vector<PanelStrut> found;
    std::vector<xcb_window_t> seen{xcb_window_t(ownWindow)};
    const auto look = [&](xcb_window_t window) {
        if (std::find(seen.begin(), seen.end(), window) != seen.end())
            return;
        seen.push_back(window);
        const PanelStrut p = reservedBy(window, rootRect);
        if (reservesAny(p))
            found.push_back(p);
    };

    // The window manager's clients: panels such as tint2 or xfce4-panel.
    for (const std::uint32_t window : read32(c, root, m_atoms->clientList, XCB_ATOM_WINDOW))
        look(window);

    // Shown top-level windows that are no client: a taskbar the window
    // manager draws itself, a dock it keeps out of its lists; and what such
    // a window wraps a few levels down (IceWM frames its taskbar twice).
    const auto shownChildren = [c](xcb_window_t parent) {
        std::vector<xcb_window_t> shown;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
        if (!tree)
            return shown;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t *a =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
            if (a && a->map_state == XCB_MAP_STATE_VIEWABLE)
                shown.push_back(children[i]);
            free(a);
        }
        free(tree);
        return shown;
    };
    const std::function<void(xcb_window_t, int)> walk = [&](xcb_window_t parent, int levels) {
        for (const xcb_window_t child : shownChildren(parent)) {
            const std::size_t before = found.size();
            look(child);
            if (found.size() == before && levels > 1)
                walk(child, levels - 1);
        }
    };
    walk(root, kFrameLevels);
    // Docks that are gone hold no edge any more.
    std::erase_if(m_dockEdges, [&seen](const auto &dock) {
        return std::find(seen.begin(), seen.end(), dock.first) == seen.end();
    });

    // What the work area leaves out: a toolbar that no window announces.
    // Our own strip is in it too; where it accounts for an edge, that edge
    // holds only what the bar was docked against.
    const std::vector<std::uint32_t> current = read32(c, root, m_atoms->currentDesktop, XCB_ATOM_CARDINAL);
    const std::size_t desktop = current.empty() ? 0 : current[0];
    const std::vector<std::uint32_t> areas = read32(c, root, m_atoms->workArea, XCB_ATOM_CARDINAL);
    if (areas.size() >= 4 * (desktop + 1) && !rootRect.isEmpty()) {
        const std::uint32_t *a = &areas[4 * desktop];
        PanelStrut fromArea{long(a[0]), rootRect.width() - long(a[0]) - long(a[2]), long(a[1]),
                            rootRect.height() - long(a[1]) - long(a[3])};
        if (m_reserved && m_reserved->window == ownWindow) {
            const std::array<std::uint32_t, 12> &own = m_reserved->placement.strutPartial;
            const long bar = m_reserved->placement.deviceWindow.height;
            const auto others = [bar](long edge, long ours) {
                return ours > 0 && edge == ours ? ours - bar : edge;
            };
            fromArea.top = others(fromArea.top, own[2]);
            fromArea.bottom = others(fromArea.bottom, own[3]);
        }
        fromArea.left = std::max(0L, fromArea.left);
        fromArea.right = std::max(0L, fromArea.right);
        fromArea.top = std::max(0L, fromArea.top);
        fromArea.bottom = std::max(0L, fromArea.bottom);
        if (reservesAny(fromArea))
            found.push_back(fromArea);
    }
    return found;
}

void X11AppBar::reserve(std::uintptr_t window, const DockPlacement &placement)
{
    xcb_connection_t *c = m_connection;
    const auto w = static_cast<xcb_window_t>(window);
    // The window manager reads the type only when the window is mapped.
    write32(c, w, m_atoms->windowType, XCB_ATOM_ATOM, &m_atoms->dock, 1);
    m_reserved = Reserved{window, placement};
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
    m_reserved.reset();
}

std::unique_ptr<AppBar> makeAppBar()
{
    if (xcb_connection_t *c = X11AppBar::qtConnection())
        return std::make_unique<X11AppBar>(c);
    return std::make_unique<NoAppBar>();
}
