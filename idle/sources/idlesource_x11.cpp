// SPDX-License-Identifier: MIT
#include "idlesources.h"

#include "otherdaemons.h"

#include <QTimer>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kActiveLookMs = 500; // ms, between looks for input while idle: the saver ends on input anyway
constexpr int kLateLookMs = 50;    // ms, past the time the timeout could be reached, so one look suffices

// The X server's idle time (MIT-SCREEN-SAVER), the time since the last
// input of any device. While the user is there it looks again only when
// the timeout could have passed; while idle, twice a second, until the
// idle time falls again.
class X11IdleSource : public IdleSource
{
    Q_OBJECT

public:
    X11IdleSource(xcb_connection_t *connection, xcb_window_t root, int timeoutMs);
    ~X11IdleSource() override;

    QString name() const override { return QStringLiteral("the X server's MIT-SCREEN-SAVER idle time"); }
    void look();

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    int m_timeoutMs;
    bool m_idle = false;
    quint32 m_lastIdleMs = 0;
    QTimer m_nextLook;
};

X11IdleSource::X11IdleSource(xcb_connection_t *connection, xcb_window_t root, int timeoutMs)
    : m_connection(connection)
    , m_root(root)
    , m_timeoutMs(timeoutMs)
{
    m_nextLook.setSingleShot(true);
    m_nextLook.setTimerType(Qt::PreciseTimer);
    connect(&m_nextLook, &QTimer::timeout, this, &X11IdleSource::look);
}

X11IdleSource::~X11IdleSource()
{
    xcb_disconnect(m_connection);
}

void X11IdleSource::look()
{
    xcb_screensaver_query_info_reply_t *info =
        xcb_screensaver_query_info_reply(m_connection, xcb_screensaver_query_info(m_connection, m_root), nullptr);
    if (!info) {
        emit lost(QStringLiteral("the X server closed the connection"));
        return;
    }
    const quint32 idleMs = info->ms_since_user_input;
    std::free(info);

    if (m_idle && idleMs < m_lastIdleMs) {
        m_idle = false;
        emit active();
    } else if (!m_idle && idleMs >= quint32(m_timeoutMs)) {
        m_idle = true;
        emit idle();
    }
    m_lastIdleMs = idleMs;
    m_nextLook.start(m_idle ? kActiveLookMs : int(m_timeoutMs - idleMs) + kLateLookMs);
}

// The X server's own screen saver blanks over any window, the saver's too.
void warnOfServerBlanking(xcb_connection_t *connection, int timeoutMs)
{
    xcb_get_screen_saver_reply_t *saver =
        xcb_get_screen_saver_reply(connection, xcb_get_screen_saver(connection), nullptr);
    if (!saver)
        return;
    if (saver->timeout != 0 && saver->timeout * 1000 <= timeoutMs) {
        std::fprintf(stderr,
                     "corvale-idle: the X server blanks the screen after %d s, before the saver starts; "
                     "'xset s off' turns that off\n",
                     int(saver->timeout));
    }
    std::free(saver);
}

} // namespace

std::unique_ptr<IdleSource> x11IdleSource(int timeoutMs, QString *why)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        *why = QStringLiteral("no X server at DISPLAY");
        return nullptr;
    }
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (!extension || !extension->present) {
        xcb_disconnect(connection);
        *why = QStringLiteral("the X server has no MIT-SCREEN-SAVER extension");
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const QString daemon = runningScreensaverDaemon(connection, root);
    if (!daemon.isEmpty()) {
        xcb_disconnect(connection);
        *why = QStringLiteral("%1 already starts screensavers in this session: choose Corvale there").arg(daemon);
        return nullptr;
    }
    warnOfServerBlanking(connection, timeoutMs);
    auto source = std::make_unique<X11IdleSource>(connection, root, timeoutMs);
    source->look();
    return source;
}

#include "idlesource_x11.moc"
