// SPDX-License-Identifier: MIT
#include "xwindowprobe.h"

#include <cstdlib>
#include <cstring>
#include <memory>

// xcb hands out malloc'ed replies.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
static Reply<T> reply(T *raw)
{
    return Reply<T>(raw, &std::free);
}

XWindowProbe::XWindowProbe()
{
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_screen->root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(m_connection);
}

XWindowProbe::~XWindowProbe()
{
    xcb_disconnect(m_connection);
}

xcb_window_t XWindowProbe::root() const
{
    return m_screen ? m_screen->root : XCB_NONE;
}

bool XWindowProbe::exists(xcb_window_t window)
{
    xcb_generic_error_t *error = nullptr;
    auto attributes =
        reply(xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), &error));
    std::free(error);
    return attributes != nullptr;
}

bool XWindowProbe::isViewable(xcb_window_t window)
{
    auto attributes =
        reply(xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

QList<xcb_window_t> XWindowProbe::children(xcb_window_t window)
{
    auto tree = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    QList<xcb_window_t> found;
    if (!tree)
        return found;
    const xcb_window_t *child = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        found.append(child[i]);
    return found;
}

xcb_window_t XWindowProbe::viewableChildOf(xcb_window_t parent, qint64 pid)
{
    for (xcb_window_t child : children(parent)) {
        if (pidOf(child) == pid && isViewable(child))
            return child;
    }
    return XCB_NONE;
}

QRect XWindowProbe::geometry(xcb_window_t window)
{
    auto geometry = reply(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    if (!geometry)
        return {};
    return QRect(geometry->x, geometry->y, geometry->width, geometry->height);
}

xcb_atom_t XWindowProbe::atom(const char *name)
{
    auto interned = reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 1, uint16_t(std::strlen(name)), name), nullptr));
    return interned ? interned->atom : XCB_NONE;
}

qint64 XWindowProbe::pidOf(xcb_window_t window)
{
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    if (pidAtom == XCB_NONE)
        return 0;
    auto property = reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!property || xcb_get_property_value_length(property.get()) != 4)
        return 0;
    return *static_cast<const quint32 *>(xcb_get_property_value(property.get()));
}

QImage XWindowProbe::grab(const QRect &area)
{
    auto image = reply(
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, int16_t(area.x()),
                                          int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0u),
                            nullptr));
    // Depth 24 comes as 32 bits a pixel, blue first: the toolkit's RGB32.
    if (!image || image->depth != 24 || xcb_get_image_data_length(image.get()) < area.width() * area.height() * 4)
        return {};
    const QImage view(xcb_get_image_data(image.get()), area.width(), area.height(), area.width() * 4,
                      QImage::Format_RGB32);
    return view.copy();
}

quint32 XWindowProbe::clientBits() const
{
    return ~xcb_get_setup(m_connection)->resource_id_mask;
}

QList<xcb_window_t> XWindowProbe::takeTopLevelMaps()
{
    // A round trip first: every map done before now has been reported.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    QList<xcb_window_t> mapped;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (map->event == m_screen->root)
                mapped.append(map->window);
        }
        std::free(event);
    }
    return mapped;
}
