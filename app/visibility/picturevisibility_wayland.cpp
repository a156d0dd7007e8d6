// SPDX-License-Identifier: MIT
#include "picturevisibility_wayland.h"

#include "outputpower_wayland.h"
#include "repaintperiod.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QOpenGLWidget>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <wayland-client.h>

// A frame that was shown gets its callback answered within an output
// refresh, long before the next frame is done: three frames without an
// answer are not a slow compositor.
constexpr int kUnshownFrames = 3;

// How long a view that goes waits for its last frame to be answered: a
// shown frame is answered within a refresh (33 ms at 30 Hz), a busy
// compositor's a few refreshes later.
constexpr int kLastFrameAnswerMs = 10 * kRepaintMs;

// Why the picture may be unseen, one bit each.
enum Unseen : unsigned {
    OutputOff = 1u << 0,
    FramesNotShown = 1u << 1,
};

static QPlatformNativeInterface *nativeInterface()
{
    return QGuiApplication::platformNativeInterface();
}

WaylandVisibility::WaylandVisibility(QOpenGLWidget *view, SeenState::Report report)
    : m_view(view)
    , m_seen([this, report](bool seen) {
        if (seen)
            m_poll.stop();
        else
            m_poll.start();
        report(seen);
    })
{
    if (nativeInterface())
        m_display = static_cast<wl_display *>(nativeInterface()->nativeResourceForIntegration("wl_display"));
    if (!m_display)
        return; // nothing to learn: the picture counts as seen
    m_queue = wl_display_create_queue(m_display);
    connect(view, &QOpenGLWidget::aboutToCompose, this, &WaylandVisibility::beforeFrame);
    connect(view, &QOpenGLWidget::frameSwapped, this, &WaylandVisibility::afterFrame);
    m_poll.setInterval(kRepaintMs);
    connect(&m_poll, &QTimer::timeout, this, &WaylandVisibility::pollEvents);
    followWindow();
}

// Every proxy on the queue goes before the queue; all of them before the
// toolkit's connection, which the application takes down after the views.
WaylandVisibility::~WaylandVisibility()
{
    awaitLastFrameAnswer();
    if (m_window)
        m_window->removeEventFilter(this);
    dropSurface();
    m_power.reset();
    if (m_queue)
        wl_event_queue_destroy(m_queue);
}

bool WaylandVisibility::eventFilter(QObject *watched, QEvent *event)
{
    // The toolkit's window itself made or about to go, its surface with it.
    if (watched == m_window && event->type() == QEvent::PlatformSurface) {
        if (static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
            followPlatformWindow();
        else
            dropSurface();
    }
    return QObject::eventFilter(watched, event);
}

// Called while the toolkit takes its surface down: nothing here calls back
// into the toolkit. The next surface is wrapped after its first frame.
void WaylandVisibility::dropSurface()
{
    for (wl_callback *callback : qAsConst(m_frameCallbacks))
        wl_callback_destroy(callback);
    if (m_surfaceWrapper)
        wl_proxy_wrapper_destroy(m_surfaceWrapper);
    m_frameCallbacks.clear();
    m_surfaceWrapper = nullptr;
    m_unansweredFrames = 0;
    m_seen.setUnseenBecause(FramesNotShown, false);
}

void WaylandVisibility::onFrameDone(void *data, wl_callback *callback, uint32_t)
{
    auto *self = static_cast<WaylandVisibility *>(data);
    wl_callback_destroy(callback);
    self->m_frameCallbacks.removeOne(callback);
    self->m_unansweredFrames = 0;
    self->m_seen.setUnseenBecause(FramesNotShown, false);
}

void WaylandVisibility::followWindow()
{
    QWindow *window = m_view ? m_view->window()->windowHandle() : nullptr;
    if (window != m_window) {
        dropSurface();
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        if (window)
            window->installEventFilter(this);
        followPlatformWindow();
    }
    if (!m_surfaceWrapper)
        wrapSurface();
    followScreen();
}

// QtWaylandClient's window (Qt 5.15 and 6) tells with wlSurfaceDestroyed,
// before it destroys its surface, that it is about to: on hiding, on a new
// role, on its own end. The signal is private, so it is connected by name.
void WaylandVisibility::followPlatformWindow()
{
    if (m_platformWindow)
        disconnect(m_platformWindow, nullptr, this, nullptr);
    m_platformWindow = m_window ? dynamic_cast<QObject *>(m_window->handle()) : nullptr;
    m_followsSurface = m_platformWindow && m_platformWindow->metaObject()->indexOfSignal("wlSurfaceDestroyed()") >= 0
        && connect(m_platformWindow, SIGNAL(wlSurfaceDestroyed()), this, SLOT(dropSurface()), Qt::DirectConnection);
}

// Without word of the surface's end, frames are not followed: a request
// to a surface that is gone is a protocol error, and the toolkit ends the
// program on it.
void WaylandVisibility::wrapSurface()
{
    if (!m_followsSurface || !m_window)
        return;
    auto *surface = static_cast<wl_surface *>(nativeInterface()->nativeResourceForWindow("surface", m_window));
    if (!surface)
        return;
    m_surfaceWrapper = static_cast<wl_surface *>(wl_proxy_create_wrapper(surface));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_surfaceWrapper), m_queue);
}

// A window moves to another screen when its output goes.
void WaylandVisibility::followScreen()
{
    QScreen *screen = m_window ? m_window->screen() : nullptr;
    if (screen == m_screen)
        return;
    m_screen = screen;
    m_power.reset();
    m_seen.setUnseenBecause(OutputOff, false);
    auto *output =
        screen ? static_cast<wl_output *>(nativeInterface()->nativeResourceForScreen("output", screen)) : nullptr;
    if (output) {
        m_power.reset(
            new OutputPower(m_display, m_queue, output, [this](bool on) { m_seen.setUnseenBecause(OutputOff, !on); }));
    }
}

// One for every frame, asked for just before the toolkit asks for its own
// and commits the frame: both go with the same commit and are answered
// together. The compositor answers them in order.
void WaylandVisibility::beforeFrame()
{
    if (!m_surfaceWrapper)
        return;
    static const wl_callback_listener listener = {&WaylandVisibility::onFrameDone};
    wl_callback *callback = wl_surface_frame(m_surfaceWrapper);
    wl_callback_add_listener(callback, &listener, this);
    m_frameCallbacks.append(callback);
}

void WaylandVisibility::afterFrame()
{
    followWindow();
    wl_display_dispatch_queue_pending(m_display, m_queue);
    if (!m_frameCallbacks.isEmpty() && ++m_unansweredFrames >= kUnshownFrames)
        m_seen.setUnseenBecause(FramesNotShown, true);
    m_seen.updateSeen();
}

// QtWaylandClient (Qt 5.15 with Debian's patches, Qt 6.4) answers its frame
// callbacks on a thread of its own, and destroys a pending one when the
// window goes, neither under a lock: a window that goes while its last
// frame is being answered has that callback destroyed twice, and
// libwayland aborts the program. So a view that goes first lets its last
// frame be answered, which the callback of ours that went with it tells. The
// toolkit's thread reads and handles the answer; this one only looks, so
// as not to read in step with it. Frames that are not shown get no answer
// and are not waited for.
void WaylandVisibility::awaitLastFrameAnswer()
{
    if (!m_display || m_frameCallbacks.isEmpty() || !m_seen.isSeen())
        return;
    const QDeadlineTimer deadline(kLastFrameAnswerMs);
    while (!m_frameCallbacks.isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(1);
        wl_display_dispatch_queue_pending(m_display, m_queue);
    }
}

void WaylandVisibility::pollEvents()
{
    wl_display_dispatch_queue_pending(m_display, m_queue);
    m_seen.updateSeen();
}
