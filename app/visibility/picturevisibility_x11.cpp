// SPDX-License-Identifier: MIT
#include "picturevisibility.h"

#include "displaypower_x11.h"
#include "toolkitplatform.h"
#include "waylandvisibility.h"

#include <QGuiApplication>
#include <QOpenGLWidget>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/dpms.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

// DPMS sends no events: its state is looked at this often.
constexpr int kDisplayPowerLookMs = 1000; // ms

// Events go to a connection of our own: the host and its ancestors belong
// to other programs, and each client chooses its own events on a window.
class PictureVisibility::Watch
{
public:
    Watch(NativeWindow view, NativeWindow host, Report report);
    ~Watch();

private:
    void readEvents();
    void handle(const xcb_generic_event_t *event);
    void followHost();
    void watchServerSaver();
    void lookAtDisplayPower();
    void tell();

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_view;
    xcb_window_t m_host;
    xcb_window_t m_root = XCB_NONE;
    uint8_t m_serverSaverEvent = 0; // 0: no MIT-SCREEN-SAVER
    std::unique_ptr<QSocketNotifier> m_incoming;
    std::unique_ptr<QTimer> m_displayPowerLook;
    std::unique_ptr<WaylandVisibility> m_wayland; // on Wayland instead of all the above
    Report m_report;

    bool m_obscured = false;
    bool m_hostHidden = false;
    bool m_serverSaverOn = false;
    bool m_displayAsleep = false;
    bool m_seen = true;
};

PictureVisibility::Watch::Watch(NativeWindow view, NativeWindow host, Report report)
    : m_view(xcb_window_t(view))
    , m_host(xcb_window_t(host))
    , m_report(std::move(report))
{
    // Only X windows can be asked about; a Wayland session's views may share
    // the environment with an X display that knows nothing of them.
    if (toolkitOnWayland()) {
        if (auto *widget = qobject_cast<QOpenGLWidget *>(QWidget::find(WId(view))))
            m_wayland.reset(new WaylandVisibility(widget, m_report));
        return;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return; // the picture counts as seen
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
        m_displayPowerLook.reset(new QTimer);
        m_displayPowerLook->setInterval(kDisplayPowerLookMs);
        QObject::connect(m_displayPowerLook.get(), &QTimer::timeout, [this] { lookAtDisplayPower(); });
        m_displayPowerLook->start();
        lookAtDisplayPower();
    }
    xcb_flush(m_connection);
    readEvents();
}

PictureVisibility::Watch::~Watch()
{
    m_displayPowerLook.reset();
    m_incoming.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

void PictureVisibility::Watch::readEvents()
{
    // Round trips of our own also queue events: the socket tells of no more.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        handle(event);
        std::free(event);
    }
    tell();
}

void PictureVisibility::Watch::handle(const xcb_generic_event_t *event)
{
    const uint8_t type = event->response_type & 0x7f;
    switch (type) {
    case 0:
        return; // a window we asked about went meanwhile; its events say so
    case XCB_VISIBILITY_NOTIFY: {
        const auto *visibility = reinterpret_cast<const xcb_visibility_notify_event_t *>(event);
        if (visibility->window == m_view)
            m_obscured = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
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
        m_serverSaverOn = notify->state != XCB_SCREENSAVER_STATE_OFF && notify->state != XCB_SCREENSAVER_STATE_DISABLED
            && notify->kind != XCB_SCREENSAVER_KIND_EXTERNAL;
    }
}

void PictureVisibility::Watch::followHost()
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
    m_hostHidden = !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
}

void PictureVisibility::Watch::watchServerSaver()
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xcb_screensaver_id);
    if (!extension || !extension->present || m_root == XCB_NONE)
        return;
    m_serverSaverEvent = extension->first_event;
    xcb_screensaver_select_input(m_connection, m_root, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
    xcb_screensaver_query_info_reply_t *info =
        xcb_screensaver_query_info_reply(m_connection, xcb_screensaver_query_info(m_connection, m_root), nullptr);
    if (info)
        m_serverSaverOn = info->state == XCB_SCREENSAVER_STATE_ON && info->kind != XCB_SCREENSAVER_KIND_EXTERNAL;
    std::free(info);
}

void PictureVisibility::Watch::lookAtDisplayPower()
{
    DisplayPower power;
    m_displayAsleep = readDisplayPower(m_connection, &power) && power.enabled && power.level != XCB_DPMS_DPMS_MODE_ON;
    readEvents();
}

void PictureVisibility::Watch::tell()
{
    const bool seen = !m_obscured && !m_hostHidden && !m_serverSaverOn && !m_displayAsleep;
    if (seen == m_seen)
        return;
    m_seen = seen;
    m_report(seen);
}

PictureVisibility::PictureVisibility(NativeWindow view, NativeWindow host, Report report)
    : m_watch(new Watch(view, host, std::move(report)))
{
}

PictureVisibility::~PictureVisibility() = default;

bool PictureVisibility::nativeMessage(void *, qintptr *)
{
    return false; // X11 events come to the watch's own connection
}
