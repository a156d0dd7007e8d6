// SPDX-License-Identifier: MIT
#include "picturevisibility_x11.h"

#include "displaypower_x11.h"

#include <xcb/dpms.h>
#include <xcb/screensaver.h>

#include <cstdlib>
#include <vector>

// DPMS sends no events: its state is asked for this often.
constexpr int kDisplayPowerPollMs = 1000; // ms

// Why the picture may be unseen, one bit each.
enum Unseen : unsigned {
    Obscured = 1u << 0,
    HostHidden = 1u << 1,
    ServerSaverOn = 1u << 2,
    DisplayAsleep = 1u << 3,
};

X11Visibility::X11Visibility(NativeWindow view, NativeWindow host, SeenState::Report report)
    : m_view(xcb_window_t(view))
    , m_host(xcb_window_t(host))
    , m_seen(std::move(report))
{
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return; // nothing to learn: the picture counts as seen
    }
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_view), nullptr);
    if (tree)
        m_root = tree->root;
    std::free(tree);

    // Fully obscured by other windows; a compositor that redirects windows
    // makes the server report them unobscured, so this never pauses wrongly.
    const uint32_t viewEvents = XCB_EVENT_MASK_VISIBILITY_CHANGE;
    xcb_change_window_attributes(m_connection, m_view, XCB_CW_EVENT_MASK, &viewEvents);
    if (m_host != XCB_NONE)
        followHost();
    watchServerSaver();

    m_incoming.reset(new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read));
    QObject::connect(m_incoming.get(), &QSocketNotifier::activated, [this] { readEvents(); });

    DisplayPower power;
    if (readDisplayPower(m_connection, &power)) {
        m_displayPowerPoll.reset(new QTimer);
        m_displayPowerPoll->setInterval(kDisplayPowerPollMs);
        QObject::connect(m_displayPowerPoll.get(), &QTimer::timeout, [this] { pollDisplayPower(); });
        m_displayPowerPoll->start();
        pollDisplayPower();
    }
    xcb_flush(m_connection);
    readEvents();
}

X11Visibility::~X11Visibility()
{
    m_displayPowerPoll.reset();
    m_incoming.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

void X11Visibility::readEvents()
{
    // Round trips of our own also queue events: the socket tells of no more.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        handle(event);
        std::free(event);
    }
    m_seen.updateSeen();
}

void X11Visibility::handle(const xcb_generic_event_t *event)
{
    const uint8_t type = event->response_type & 0x7f;
    switch (type) {
    case 0:
        return; // a window we asked about went meanwhile; its events say so
    case XCB_VISIBILITY_NOTIFY: {
        const auto *visibility = reinterpret_cast<const xcb_visibility_notify_event_t *>(event);
        if (visibility->window == m_view)
            m_seen.setUnseenBecause(Obscured, visibility->state == XCB_VISIBILITY_FULLY_OBSCURED);
        return;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_DESTROY_NOTIFY:
        if (m_host != XCB_NONE)
            followHost();
        return;
    default:
        break;
    }
    if (m_serverSaverEvent && type == m_serverSaverEvent + XCB_SCREENSAVER_NOTIFY) {
        const auto *notify = reinterpret_cast<const xcb_screensaver_notify_event_t *>(event);
        // An external saver is a client's window, and the view may be in it.
        m_seen.setUnseenBecause(ServerSaverOn,
                                notify->state != XCB_SCREENSAVER_STATE_OFF
                                    && notify->state != XCB_SCREENSAVER_STATE_DISABLED
                                    && notify->kind != XCB_SCREENSAVER_KIND_EXTERNAL);
    }
}

void X11Visibility::followHost()
{
    // Walked again on every change: a window manager reparents top-level
    // windows into frames of its own, and unmaps those to minimise them.
    std::vector<xcb_window_t> chain;
    xcb_window_t window = m_host;
    while (window != XCB_NONE && window != m_root) {
        chain.push_back(window);
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        window = tree ? tree->parent : XCB_NONE;
        std::free(tree);
    }
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (xcb_window_t ancestor : chain)
        xcb_change_window_attributes(m_connection, ancestor, XCB_CW_EVENT_MASK, &structure);

    // Viewable: the host and every ancestor mapped. Asked after selecting,
    // so that a change in between is not lost.
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_host), nullptr);
    m_seen.setUnseenBecause(HostHidden, !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE);
    std::free(attributes);
}

void X11Visibility::watchServerSaver()
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xcb_screensaver_id);
    if (!extension || !extension->present || m_root == XCB_NONE)
        return;
    m_serverSaverEvent = extension->first_event;
    xcb_screensaver_select_input(m_connection, m_root, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
    xcb_screensaver_query_info_reply_t *info =
        xcb_screensaver_query_info_reply(m_connection, xcb_screensaver_query_info(m_connection, m_root), nullptr);
    if (info)
        m_seen.setUnseenBecause(ServerSaverOn,
                                info->state == XCB_SCREENSAVER_STATE_ON && info->kind != XCB_SCREENSAVER_KIND_EXTERNAL);
    std::free(info);
}

void X11Visibility::pollDisplayPower()
{
    DisplayPower power;
    m_seen.setUnseenBecause(
        DisplayAsleep, readDisplayPower(m_connection, &power) && power.enabled && power.level != XCB_DPMS_DPMS_MODE_ON);
    readEvents();
}
