// SPDX-License-Identifier: MIT
#include "idlesources.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <cstring>

namespace {

// The compositor's idle notification on a connection of the companion's
// own: ext-idle-notify-v1 where offered, else KDE's org_kde_kwin_idle,
// which sway 1.7 still offers alone. Both count the timeout from the last
// input on the seat and leave out the time a client holds an idle
// inhibitor (zwp_idle_inhibit_manager_v1).
class WaylandIdleSource : public IdleSource
{
    Q_OBJECT

public:
    // Takes over the connection: the destructor closes it, whatever watch() returned.
    explicit WaylandIdleSource(wl_display *display);
    ~WaylandIdleSource() override;

    // Called once after construction. On false, why holds the reason and the object is only to be
    // destroyed.
    bool watch(int timeoutMs, QString *why);
    QString name() const override;

private:
    static void addGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version);
    // libwayland aborts on an event whose listener entry is null, so removals need a function even
    // though it does nothing.
    static void removeGlobal(void *, wl_registry *, uint32_t) {}
    static void idled(void *data, ext_idle_notification_v1 *);
    static void resumed(void *data, ext_idle_notification_v1 *);
    static void kdeIdle(void *data, org_kde_kwin_idle_timeout *);
    static void kdeResumed(void *data, org_kde_kwin_idle_timeout *);
    void readEvents();

    wl_display *m_display;
    // These stay null until watch() gets them, which tells the destructor what there is to release
    // after a watch() that gave up early.
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    ext_idle_notifier_v1 *m_notifier = nullptr;
    org_kde_kwin_idle *m_kdeIdle = nullptr;
    ext_idle_notification_v1 *m_notification = nullptr;
    org_kde_kwin_idle_timeout *m_kdeTimeout = nullptr;
    QSocketNotifier *m_events = nullptr;
};

WaylandIdleSource::WaylandIdleSource(wl_display *display)
    : m_display(display)
{
}

// Releases the notifications before the managers and the seat they were made from, and closes the
// connection last, since every other object lives on it.
WaylandIdleSource::~WaylandIdleSource()
{
    // Goes before the disconnect, so that Qt never watches a descriptor that is closed already.
    delete m_events;
    if (m_notification)
        ext_idle_notification_v1_destroy(m_notification);
    if (m_kdeTimeout)
        org_kde_kwin_idle_timeout_release(m_kdeTimeout);
    if (m_notifier)
        ext_idle_notifier_v1_destroy(m_notifier);
    if (m_kdeIdle)
        org_kde_kwin_idle_destroy(m_kdeIdle);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

// Binds the first seat, as a desktop has one, and the idle protocols.
void WaylandIdleSource::addGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    // Runs inside the roundtrip in watch(), once for each global the compositor announces; data is
    // the object given to add_listener.
    auto *self = static_cast<WaylandIdleSource *>(data);
    // Version 1 is bound whatever version is announced, as any compositor that offers the
    // interface can serve it.
    if (!self->m_seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        self->m_seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
        self->m_notifier =
            static_cast<ext_idle_notifier_v1 *>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
        self->m_kdeIdle =
            static_cast<org_kde_kwin_idle *>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
}

// The protocol callbacks are plain C functions, so they are static and find their object through
// data. This one and the three below turn either protocol's events into the same two signals.
void WaylandIdleSource::idled(void *data, ext_idle_notification_v1 *)
{
    emit static_cast<WaylandIdleSource *>(data)->idle();
}

void WaylandIdleSource::resumed(void *data, ext_idle_notification_v1 *)
{
    emit static_cast<WaylandIdleSource *>(data)->active();
}

void WaylandIdleSource::kdeIdle(void *data, org_kde_kwin_idle_timeout *)
{
    emit static_cast<WaylandIdleSource *>(data)->idle();
}

void WaylandIdleSource::kdeResumed(void *data, org_kde_kwin_idle_timeout *)
{
    emit static_cast<WaylandIdleSource *>(data)->active();
}

// Finds out what the compositor offers, asks for one idle notification and then hands the
// connection to the Qt event loop. The steps depend on each other in this order.
bool WaylandIdleSource::watch(int timeoutMs, QString *why)
{
    // Static because libwayland keeps the pointer, not a copy, and calls through it long after
    // watch() has returned. The entries stand in the order of the protocol's events.
    static const wl_registry_listener registryListener = {&addGlobal, &removeGlobal};
    static const ext_idle_notification_v1_listener notificationListener = {&idled, &resumed};
    static const org_kde_kwin_idle_timeout_listener kdeTimeoutListener = {&kdeIdle, &kdeResumed};

    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);
    // Returns once the compositor has handled everything sent so far, so all its globals have
    // passed through addGlobal() and the check below sees the whole offer.
    if (wl_display_roundtrip(m_display) < 0) {
        *why = QStringLiteral("the Wayland compositor closed the connection");
        return false;
    }
    if (!m_seat || (!m_notifier && !m_kdeIdle)) {
        *why = m_seat ? QStringLiteral("the Wayland compositor offers neither ext-idle-notify-v1 nor org_kde_kwin_idle")
                      : QStringLiteral("the Wayland compositor has no seat");
        return false;
    }
    // When both are offered only this one is used, and name() makes the same choice. The two
    // requests take the seat and the timeout in opposite order.
    if (m_notifier) {
        m_notification = ext_idle_notifier_v1_get_idle_notification(m_notifier, uint32_t(timeoutMs), m_seat);
        ext_idle_notification_v1_add_listener(m_notification, &notificationListener, this);
    } else {
        m_kdeTimeout = org_kde_kwin_idle_get_idle_timeout(m_kdeIdle, m_seat, uint32_t(timeoutMs));
        org_kde_kwin_idle_timeout_add_listener(m_kdeTimeout, &kdeTimeoutListener, this);
    }
    // Requests wait in a buffer until flushed. Without this the compositor might never learn of
    // the timeout, and readEvents() would have nothing to wake it.
    wl_display_flush(m_display);
    m_events = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read);
    connect(m_events, &QSocketNotifier::activated, this, &WaylandIdleSource::readEvents);
    return true;
}

QString WaylandIdleSource::name() const
{
    return m_notifier ? QStringLiteral("the Wayland compositor's ext-idle-notify-v1")
                      : QStringLiteral("the Wayland compositor's org_kde_kwin_idle");
}

// Only events arrive after watch(): nothing waits to be flushed.
void WaylandIdleSource::readEvents()
{
    // Reads the events and runs their callbacks, so idle() and active() are emitted from within
    // this call.
    if (wl_display_dispatch(m_display) < 0) {
        // A closed socket stays readable, so without this the notifier would fire over and over,
        // with lost() each time.
        m_events->setEnabled(false);
        emit lost(QStringLiteral("the Wayland compositor closed the connection"));
    }
}

} // namespace

// Opens the connection and passes it to the source at once, so that each later return closes it
// through the destructor.
std::unique_ptr<IdleSource> waylandIdleSource(int timeoutMs, QString *why)
{
    // With null, libwayland takes the display's name from the environment.
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        *why = QStringLiteral("no Wayland compositor at WAYLAND_DISPLAY");
        return nullptr;
    }
    auto source = std::make_unique<WaylandIdleSource>(display);
    if (!source->watch(timeoutMs, why))
        return nullptr;
    return source;
}

#include "idlesource_wayland.moc"
