#include "X11AppBar.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

// After Qt: Xlib-style names in xcb would clash with Qt's.
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <functional>

namespace {

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// How long the panels' events must have been quiet before the panels are
// read again.
constexpr int kQuietMs = 100;
constexpr int kLongestQuietWaitMs = 500;

// How long the window manager may take to redo the work area after the
// bar's strut changed. A check it leaves unanswered proves nothing: the bar
// keeps what it knew.
constexpr int kAnswerWaitMs = 1000;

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

xcb_get_property_cookie_t askProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type)
{
    return xcb_get_property(c, 0, window, property, type, 0, 1024);
}

// The 32-bit values of a property asked for; empty when it is missing or of
// another type.
std::vector<std::uint32_t> readProperty(xcb_connection_t *c, xcb_get_property_cookie_t cookie,
                                        xcb_atom_t type)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    std::vector<std::uint32_t> values;
    if (reply && reply->format == 32 && reply->type == type) {
        const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
}

std::vector<std::uint32_t> read32(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                                  xcb_atom_t type)
{
    return readProperty(c, askProperty(c, window, property, type), type);
}

xcb_void_cookie_t write32(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                          const std::uint32_t *values, std::uint32_t count)
{
    return xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 32, count, values);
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
// root. A panel that comes or goes sends a burst of these (its map, its
// strut, the client list, the work area): they are told as one, once the
// burst has been quiet for a moment.
//
// The work area also changes when the bar's own strut does. The first
// change of it that the server made after the bar's strut is the window
// manager's answer; the others are news. After the strut that comes back
// once a check found everything as it was, the burst of the answer is no
// news at all: a window manager that tells a change twice would otherwise
// set off check after check.
class X11AppBar::RootWatch : public QAbstractNativeEventFilter
{
public:
    RootWatch(X11AppBar &bar, std::function<void()> changed)
        : m_bar(bar), m_root(rootWindow(bar.m_connection)), m_changed(std::move(changed))
    {
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(kQuietMs);
        QObject::connect(&m_quiet, &QTimer::timeout, [this] {
            if (m_clientsChanged)
                watchPanelWindows();
            if (m_workAreaNews && !m_answerHidesNews)
                m_bar.m_workAreaNews = true;
            m_clientsChanged = m_workAreaNews = m_answerHidesNews = false;
            m_changed();
        });
        m_answerWait.setSingleShot(true);
        m_answerWait.setInterval(kAnswerWaitMs);
        QObject::connect(&m_answerWait, &QTimer::timeout, [this] {
            m_awaiting = false;
            m_bar.workAreaAnswered(false);
        });
        watchPanelWindows();
        qGuiApp->installNativeEventFilter(this);
    }
    ~RootWatch() override { qGuiApp->removeNativeEventFilter(this); }

    // The bar's strut went out in request sequence; newsCounts: whether
    // other changes in the burst of the answer count.
    void awaitAnswer(std::uint32_t sequence, bool newsCounts)
    {
        m_awaiting = true;
        m_ownSequence = sequence;
        m_newsCounts = newsCounts;
        m_answerWait.start();
    }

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
                    m_clientsChanged = true;
                if (property->atom == atoms.workArea)
                    workAreaChanged(event->full_sequence);
                if (property->atom == atoms.clientList || property->atom == atoms.workArea)
                    settleLater();
            } else if (watched(property->window) &&
                       (property->atom == atoms.strutPartial || property->atom == atoms.strut)) {
                settleLater();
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
    // A burst that never ends (a panel sliding in and out) is still told
    // now and then.
    void settleLater()
    {
        if (!m_quiet.isActive())
            m_burst.start();
        else if (m_burst.hasExpired(kLongestQuietWaitMs))
            return;
        m_quiet.start();
    }

    void workAreaChanged(std::uint32_t sequence)
    {
        // Sequence numbers wrap around.
        if (m_awaiting && std::int32_t(sequence - m_ownSequence) >= 0) {
            m_awaiting = false;
            m_answerWait.stop();
            m_answerHidesNews = !m_newsCounts;
            m_bar.workAreaAnswered(true);
        } else {
            m_workAreaNews = true;
        }
    }

    bool watched(xcb_window_t window) const
    {
        return std::find(m_panels.begin(), m_panels.end(), window) != m_panels.end();
    }

    template <typename Event> void changedIfWatched(const Event *event)
    {
        if (watched(event->window))
            settleLater();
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
    // Restarted by each event of a burst.
    QTimer m_quiet;
    QElapsedTimer m_burst;
    bool m_clientsChanged = false;
    bool m_workAreaNews = false;
    bool m_answerHidesNews = false;
    bool m_awaiting = false;
    bool m_newsCounts = true;
    std::uint32_t m_ownSequence = 0;
    QTimer m_answerWait;
};

X11AppBar::~X11AppBar() = default;

void X11AppBar::watchPanels(std::function<void()> changed)
{
    m_watch.reset();
    if (!changed)
        return;
    m_watch = std::make_unique<RootWatch>(*this, std::move(changed));
    // The bar docks before it watches: the answer to its first strut may
    // be still to come.
    if (m_announced)
        m_watch->awaitAnswer(m_announcedBy, true);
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

// Where a window lies on the root: both requests go out before either
// answer is waited for.
struct GeometryCookies
{
    xcb_get_geometry_cookie_t size;
    xcb_translate_coordinates_cookie_t origin;
};

GeometryCookies askGeometry(xcb_connection_t *c, xcb_window_t window, xcb_window_t root)
{
    return {xcb_get_geometry(c, window), xcb_translate_coordinates(c, window, root, 0, 0)};
}

QRect geometryOnRoot(xcb_connection_t *c, const GeometryCookies &cookies)
{
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, cookies.size, nullptr);
    xcb_translate_coordinates_reply_t *t = xcb_translate_coordinates_reply(c, cookies.origin, nullptr);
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

BarRect toBarRect(const QRect &r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// The requests of ask for each window, all sent before any answer is read,
// so that the whole set costs one wait for the server.
template <typename Ask> auto askEach(const std::vector<xcb_window_t> &windows, Ask ask)
{
    std::vector<decltype(ask(xcb_window_t()))> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows)
        cookies.push_back(ask(window));
    return cookies;
}

// The shown ones among windows.
std::vector<xcb_window_t> shownOf(xcb_connection_t *c, const std::vector<xcb_window_t> &windows)
{
    const auto cookies = askEach(windows, [c](xcb_window_t w) { return xcb_get_window_attributes(c, w); });
    std::vector<xcb_window_t> shown;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(c, cookies[i], nullptr);
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE)
            shown.push_back(windows[i]);
        free(a);
    }
    return shown;
}

// The children of each of parents.
std::vector<xcb_window_t> childrenOf(xcb_connection_t *c, const std::vector<xcb_window_t> &parents)
{
    const auto cookies = askEach(parents, [c](xcb_window_t w) { return xcb_query_tree(c, w); });
    std::vector<xcb_window_t> children;
    for (const xcb_query_tree_cookie_t &cookie : cookies) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, cookie, nullptr);
        if (!tree)
            continue;
        const xcb_window_t *first = xcb_query_tree_children(tree);
        children.insert(children.end(), first, first + xcb_query_tree_children_length(tree));
        free(tree);
    }
    return children;
}

} // namespace

// What a set of windows says about itself: struts and type, asked for all
// of them before any answer is read.
struct X11AppBar::Probe
{
    struct Window
    {
        xcb_window_t window;
        std::vector<std::uint32_t> strut;
        bool dock = false;
    };
    std::vector<Window> windows;

    Probe(X11AppBar &bar, const std::vector<xcb_window_t> &ids)
    {
        xcb_connection_t *c = bar.m_connection;
        const Atoms &atoms = *bar.m_atoms;
        struct Cookies
        {
            xcb_get_property_cookie_t partial, strut, type;
        };
        const auto cookies = askEach(ids, [c, &atoms](xcb_window_t window) {
            return Cookies{askProperty(c, window, atoms.strutPartial, XCB_ATOM_CARDINAL),
                           askProperty(c, window, atoms.strut, XCB_ATOM_CARDINAL),
                           askProperty(c, window, atoms.windowType, XCB_ATOM_ATOM)};
        });
        windows.reserve(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            Window w{ids[i], readProperty(c, cookies[i].partial, XCB_ATOM_CARDINAL)};
            std::vector<std::uint32_t> strut = readProperty(c, cookies[i].strut, XCB_ATOM_CARDINAL);
            if (w.strut.size() < 12)
                w.strut = std::move(strut);
            const std::vector<std::uint32_t> types = readProperty(c, cookies[i].type, XCB_ATOM_ATOM);
            w.dock = std::find(types.begin(), types.end(), atoms.dock) != types.end();
            windows.push_back(std::move(w));
        }
    }
};

std::vector<PanelStrut> X11AppBar::reservedBy(const std::vector<xcb_window_t> &windows, const QRect &root,
                                              std::vector<xcb_window_t> &reserving)
{
    xcb_connection_t *c = m_connection;
    const Probe probe(*this, windows);
    std::vector<PanelStrut> found;
    // Docks without a strut are placed by where they lie.
    std::vector<std::pair<xcb_window_t, GeometryCookies>> docks;
    for (const Probe::Window &w : probe.windows) {
        if (w.strut.size() >= 4) {
            const PanelStrut p = fromStrut(w.strut);
            if (reservesAny(p)) {
                found.push_back(p);
                reserving.push_back(w.window);
                continue;
            }
        }
        if (w.dock)
            docks.emplace_back(w.window, askGeometry(c, w.window, rootWindow(c)));
    }
    for (const auto &[window, cookies] : docks) {
        // A dock that hides itself slides off the screen and back: it keeps
        // the edge it was last seen against, so that the bar does not jump
        // to that edge and back each time.
        PanelStrut p = fromDockGeometry(geometryOnRoot(c, cookies), root);
        if (reservesAny(p)) {
            m_dockEdges[window] = p;
        } else {
            const auto known = m_dockEdges.find(window);
            if (known == m_dockEdges.end())
                continue;
            p = known->second;
        }
        found.push_back(p);
        reserving.push_back(window);
    }
    return found;
}

std::vector<std::uint32_t> X11AppBar::panelClients()
{
    xcb_connection_t *c = m_connection;
    std::vector<std::uint32_t> clients = read32(c, rootWindow(c), m_atoms->clientList, XCB_ATOM_WINDOW);
    if (m_reserved)
        std::erase(clients, std::uint32_t(m_reserved->window));
    const Probe probe(*this, clients);
    std::vector<std::uint32_t> panels;
    for (const Probe::Window &w : probe.windows)
        if (w.dock || !w.strut.empty())
            panels.push_back(w.window);
    return panels;
}

std::vector<PanelStrut> X11AppBar::panels(std::uintptr_t ownWindow)
{
    xcb_connection_t *c = m_connection;
    const xcb_window_t root = rootWindow(c);
    const GeometryCookies rootGeometry = askGeometry(c, root, root);
    const xcb_get_property_cookie_t clientList = askProperty(c, root, m_atoms->clientList, XCB_ATOM_WINDOW);
    const xcb_get_property_cookie_t currentDesktop =
        askProperty(c, root, m_atoms->currentDesktop, XCB_ATOM_CARDINAL);
    const xcb_get_property_cookie_t workAreas = askProperty(c, root, m_atoms->workArea, XCB_ATOM_CARDINAL);
    const QRect rootRect = geometryOnRoot(c, rootGeometry);
    const std::vector<std::uint32_t> clients = readProperty(c, clientList, XCB_ATOM_WINDOW);
    const std::vector<std::uint32_t> current = readProperty(c, currentDesktop, XCB_ATOM_CARDINAL);
    const std::vector<std::uint32_t> areas = readProperty(c, workAreas, XCB_ATOM_CARDINAL);

    std::vector<xcb_window_t> seen{xcb_window_t(ownWindow)};
    const auto unseen = [&seen](const std::vector<xcb_window_t> &windows) {
        std::vector<xcb_window_t> fresh;
        for (const xcb_window_t window : windows)
            if (std::find(seen.begin(), seen.end(), window) == seen.end())
                fresh.push_back(window);
        seen.insert(seen.end(), fresh.begin(), fresh.end());
        return fresh;
    };

    // The window manager's clients: panels such as tint2 or xfce4-panel.
    std::vector<xcb_window_t> reserving;
    std::vector<PanelStrut> found = reservedBy(unseen(clients), rootRect, reserving);

    // Shown top-level windows that are no client: a taskbar the window
    // manager draws itself, a dock it keeps out of its lists; and what such
    // a window wraps a few levels down (IceWM frames its taskbar twice).
    std::vector<xcb_window_t> parents{root};
    for (int level = 0; level < kFrameLevels && !parents.empty(); ++level) {
        const std::vector<xcb_window_t> shown = unseen(shownOf(c, childrenOf(c, parents)));
        reserving.clear();
        const std::vector<PanelStrut> more = reservedBy(shown, rootRect, reserving);
        found.insert(found.end(), more.begin(), more.end());
        parents.clear();
        for (const xcb_window_t window : shown)
            if (std::find(reserving.begin(), reserving.end(), window) == reserving.end())
                parents.push_back(window);
    }
    // Docks that are gone hold no edge any more.
    std::erase_if(m_dockEdges, [&seen](const auto &dock) {
        return std::find(seen.begin(), seen.end(), dock.first) == seen.end();
    });

    // What the work area leaves out: a toolbar that no window announces.
    const std::size_t desktop = current.empty() ? 0 : current[0];
    if (areas.size() >= 4 * (desktop + 1) && !rootRect.isEmpty()) {
        const std::uint32_t *a = &areas[4 * desktop];
        const BarRect workArea{int(a[0]), int(a[1]), int(a[2]), int(a[3])};
        if (m_reserved && m_reserved->window == ownWindow)
            readWorkArea(workArea, toBarRect(rootRect), found);
        else
            m_workAreaOnly = outsideWorkArea(workArea, toBarRect(rootRect), found, {}, m_workAreaOnly);
        if (reservesAny(m_workAreaOnly))
            found.push_back(m_workAreaOnly);
    }
    return found;
}

void X11AppBar::readWorkArea(const BarRect &workArea, const BarRect &root,
                             const std::vector<PanelStrut> &announced)
{
    const std::array<std::uint32_t, 12> &own = m_reserved->placement.strutPartial;
    if (m_check) {
        // Until the window manager has applied the checking strut, the work
        // area shows nothing new.
        if (!m_check->answered)
            return;
        const CheckedStrips checked = checkedOutsideWorkArea(workArea, root, announced, m_check->strut,
                                                             m_workAreaOnly, m_check->hidden);
        m_check.reset();
        m_workAreaOnly = checked.workAreaOnly;
        // Otherwise the bar moves, and its new strut goes out with it.
        if (checked.unchanged)
            announce(own, false);
        return;
    }
    m_workAreaOnly = outsideWorkArea(workArea, root, announced, own, m_workAreaOnly);
    if (!std::exchange(m_workAreaNews, false) || !m_watch)
        return;
    const PanelStrut hidden =
        hiddenByOwnStrip(m_workAreaOnly, announced, own, m_reserved->placement.deviceWindow.height);
    if (!reservesAny(hidden))
        return;
    m_check = Check{checkingStrut(own, hidden), hidden};
    announce(m_check->strut);
}

void X11AppBar::announce(const std::array<std::uint32_t, 12> &strutPartial, bool newsCounts)
{
    if (m_announced == strutPartial)
        return;
    xcb_connection_t *c = m_connection;
    const auto w = static_cast<xcb_window_t>(m_reserved->window);
    const xcb_void_cookie_t sent =
        write32(c, w, m_atoms->strutPartial, XCB_ATOM_CARDINAL, strutPartial.data(), 12);
    write32(c, w, m_atoms->strut, XCB_ATOM_CARDINAL, strutPartial.data(), 4);
    m_announced = strutPartial;
    m_announcedBy = sent.sequence;
    if (m_watch)
        m_watch->awaitAnswer(sent.sequence, newsCounts);
    xcb_flush(c);
}

void X11AppBar::workAreaAnswered(bool answered)
{
    if (!m_check)
        return;
    if (answered) {
        m_check->answered = true;
    } else {
        m_check.reset();
        announce(m_reserved->placement.strutPartial, false);
    }
}

void X11AppBar::reserve(std::uintptr_t window, const DockPlacement &placement)
{
    xcb_connection_t *c = m_connection;
    const auto w = static_cast<xcb_window_t>(window);
    // The window manager reads the type only when the window is mapped.
    write32(c, w, m_atoms->windowType, XCB_ATOM_ATOM, &m_atoms->dock, 1);
    // A new native window carries no strut yet.
    if (!m_reserved || m_reserved->window != window)
        m_announced.reset();
    m_reserved = Reserved{window, placement};
    m_check.reset();
    announce(placement.strutPartial);
    keepOffTaskbar(window, true);
}

void X11AppBar::keepOffTaskbar(std::uintptr_t window, bool everyDesktop)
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
    if (everyDesktop) {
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
    m_announced.reset();
    m_check.reset();
}

std::unique_ptr<AppBar> makeAppBar()
{
    if (xcb_connection_t *c = X11AppBar::qtConnection())
        return std::make_unique<X11AppBar>(c);
    return std::make_unique<NoAppBar>();
}
