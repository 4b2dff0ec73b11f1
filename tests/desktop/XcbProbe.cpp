/*
 * Reads windows and properties straight from the X server over a private connection, and makes
 * plain windows that play panels and docks. A read sends its request, waits for the reply and
 * frees it; property reads first turn the name into an atom through atom(). Methods that change
 * something end with a flush, since the request could otherwise stay in the client's buffer, and
 * the window manager acts on it some time later, so callers have to wait for the effect. Ask
 * connected() first: after a failed connection m_root stays 0.
 */
#include "XcbProbe.h"

#include <algorithm>
#include <cstdlib>

XcbProbe::XcbProbe() : m_c(xcb_connect(nullptr, nullptr))
{
    // xcb_get_setup has nothing to give on a failed connection, so the root is looked up only
    // behind this check.
    if (connected())
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
}

XcbProbe::~XcbProbe()
{
    // A failed connection is an object of its own that needs freeing too.
    xcb_disconnect(m_c);
}

bool XcbProbe::connected() const
{
    return !xcb_connection_has_error(m_c);
}

xcb_atom_t XcbProbe::atom(const char *name)
{
    // The 0 means the atom is made if the server does not know the name yet, so a new name gives a
    // new atom instead of none.
    auto *reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t a = reply->atom;
    free(reply);
    return a;
}

std::vector<std::uint32_t> XcbProbe::prop32(xcb_window_t w, const char *name, xcb_atom_t type)
{
    // The 64 counts 32-bit units, so a longer list is cut after 64 values.
    auto *reply = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, atom(name), type, 0, 64), nullptr);
    std::vector<std::uint32_t> v;
    // A missing property comes back with format 0, one of another type without data; both give an
    // empty vector.
    if (reply && reply->format == 32) {
        const auto *d = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        // The length is in bytes: a full partial strut of 48 bytes gives 12 values.
        v.assign(d, d + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return v;
}

bool XcbProbe::windowManagerRunning()
{
    return !prop32(m_root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty();
}

QList<uint> XcbProbe::workArea()
{
    const auto all = prop32(m_root, "_NET_WORKAREA", XCB_ATOM_CARDINAL);
    // The root holds four numbers per desktop; the minimum keeps the end in range when the
    // property is missing.
    return QList<uint>(all.begin(), all.begin() + std::min<std::size_t>(all.size(), 4));
}

QRect XcbProbe::geometryOnRoot(xcb_window_t w)
{
    auto *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr);
    // Plain geometry is relative to the parent, which may be the window manager's frame, so the
    // position is that of the window's own corner translated to the root.
    auto *t = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, w, m_root, 0, 0), nullptr);
    const QRect r = g && t ? QRect(t->dst_x, t->dst_y, g->width, g->height) : QRect();
    free(g);
    free(t);
    return r;
}

QByteArray XcbProbe::text(xcb_window_t w, const char *name)
{
    auto *reply = xcb_get_property_reply(
        m_c, xcb_get_property(m_c, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    QByteArray value;
    if (reply && reply->format == 8)
        value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    free(reply);
    return value;
}

bool XcbProbe::viewable(xcb_window_t w)
{
    auto *a = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
    // Viewable also needs all ancestors mapped; a mapped window in an unmapped frame does not
    // count.
    const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return v;
}

bool XcbProbe::hasState(xcb_window_t w, const char *state)
{
    const auto states = prop32(w, "_NET_WM_STATE", XCB_ATOM_ATOM);
    return std::find(states.begin(), states.end(), atom(state)) != states.end();
}

xcb_window_t XcbProbe::makePanel(char edge, std::uint32_t size, bool managed)
{
    const xcb_window_t w = xcb_generate_id(m_c);
    // Any edge but 'T' means the bottom: a size of 30 puts the window at y 738.
    const int y = edge == 'T' ? 0 : 768 - int(size);
    const std::uint32_t overrideRedirect = managed ? 0 : 1;
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_root, 0, int16_t(y), 1024, uint16_t(size), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);
    const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &dock);
    std::uint32_t strut[12] = {};
    if (edge == 'T') {
        strut[2] = size;
        strut[9] = 1023;
    } else {
        strut[3] = size;
        strut[11] = 1023;
    }
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                        12, strut);
    // Mapped last, so that type and strut are already there when the window manager first looks at
    // the window.
    xcb_map_window(m_c, w);
    xcb_flush(m_c);
    return w;
}

xcb_window_t XcbProbe::makeDock(const QRect &rect)
{
    const xcb_window_t w = xcb_generate_id(m_c);
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_root, int16_t(rect.x()), int16_t(rect.y()),
                      uint16_t(rect.width()), uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &dock);
    // Placed where it asks, as a panel is: the position is the user's.
    std::uint32_t hints[18] = {};
    hints[0] = 1 | 4; // USPosition | PPosition
    hints[1] = std::uint32_t(rect.x());
    hints[2] = std::uint32_t(rect.y());
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        18, hints);
    xcb_map_window(m_c, w);
    xcb_flush(m_c);
    return w;
}

void XcbProbe::switchDesktop(std::uint32_t n)
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = m_root;
    event.type = atom("_NET_CURRENT_DESKTOP");
    event.data.data32[0] = n;
    // The server does not switch desktops itself; these two masks bring the message to the window
    // manager, which listens on the root.
    xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(m_c);
}

void XcbProbe::move(xcb_window_t w, const QPoint &to)
{
    const std::uint32_t xy[2] = {std::uint32_t(to.x()), std::uint32_t(to.y())};
    xcb_configure_window(m_c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, xy);
    xcb_flush(m_c);
}

QList<xcb_window_t> XcbProbe::clients()
{
    const std::vector<std::uint32_t> list = prop32(m_root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
    return QList<xcb_window_t>(list.begin(), list.end());
}
