// SPDX-License-Identifier: MIT
#include "waylandvisibility.h"

#include "outputpower_wayland.h"
#include "repaintperiod.h"

#include <QGuiApplication>
#include <QOpenGLWidget>
#include <QScreen>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

// A frame that was shown gets its word within an output refresh, long
// before the next frame is done: three without one are not a slow word.
constexpr int kUnshownFrames = 3;

WaylandVisibility::WaylandVisibility(QOpenGLWidget *view, Report report)
    : m_view(view)
    , m_report(std::move(report))
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (native)
        m_display = static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"));
    if (!m_display)
        return; // nothing to learn: the picture counts as seen
    m_queue = wl_display_create_queue(m_display);
    connect(view, &QOpenGLWidget::frameSwapped, this, &WaylandVisibility::afterFrame);
    m_look.setInterval(kRepaintMs);
    connect(&m_look, &QTimer::timeout, this, &WaylandVisibility::look);
}

WaylandVisibility::~WaylandVisibility()
{
    forgetSurface();
    m_power.reset();
    if (m_queue)
        wl_event_queue_destroy(m_queue);
}

void WaylandVisibility::forgetSurface()
{
    if (m_asked)
        wl_callback_destroy(m_asked);
    if (m_ours)
        wl_proxy_wrapper_destroy(m_ours);
    m_asked = nullptr;
    m_ours = nullptr;
    m_surface = nullptr;
    m_framesShown = true;
}

void WaylandVisibility::onShown(void *watch, wl_callback *callback, uint32_t)
{
    auto *self = static_cast<WaylandVisibility *>(watch);
    wl_callback_destroy(callback);
    if (callback == self->m_asked)
        self->m_asked = nullptr;
    self->m_framesShown = true;
}

// The toolkit makes a new surface when a window is shown again, and a
// window moves to another screen when its output goes.
void WaylandVisibility::followWindow()
{
    QWindow *window = m_view ? m_view->window()->windowHandle() : nullptr;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *surface = window ? static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window)) : nullptr;
    if (surface != m_surface) {
        forgetSurface();
        m_surface = surface;
        if (surface) {
            m_ours = static_cast<wl_surface *>(wl_proxy_create_wrapper(surface));
            wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_ours), m_queue);
        }
    }
    QScreen *screen = window ? window->screen() : nullptr;
    if (screen != m_screen) {
        m_screen = screen;
        m_power.reset();
        m_outputOn = true;
        auto *output = screen ? static_cast<wl_output *>(native->nativeResourceForScreen("output", screen)) : nullptr;
        if (output)
            m_power.reset(new OutputPower(m_display, m_queue, output, [this](bool on) { m_outputOn = on; }));
    }
}

void WaylandVisibility::afterFrame()
{
    followWindow();
    wl_display_dispatch_queue_pending(m_display, m_queue);
    if (m_ours && !m_asked) {
        // Goes with the toolkit's next commit, the next frame.
        static const wl_callback_listener listener = {&WaylandVisibility::onShown};
        m_asked = wl_surface_frame(m_ours);
        wl_callback_add_listener(m_asked, &listener, this);
        m_framesSinceAsked = 0;
    } else if (m_asked && ++m_framesSinceAsked >= kUnshownFrames) {
        m_framesShown = false;
    }
    tell();
}

void WaylandVisibility::look()
{
    wl_display_dispatch_queue_pending(m_display, m_queue);
    tell();
}

void WaylandVisibility::tell()
{
    const bool seen = m_outputOn && m_framesShown;
    if (seen == m_seen)
        return;
    m_seen = seen;
    if (seen)
        m_look.stop();
    else
        m_look.start();
    m_report(seen);
}
