// SPDX-License-Identifier: MIT
#include "picturevisibility.h"

#include "picturevisibility_wayland.h"
#include "picturevisibility_x11.h"
#include "toolkitplatform.h"

#include <QGuiApplication>
#include <QOpenGLWidget>

// Chosen once the toolkit is connected, by where it went: a Wayland
// session's views may share the environment with an X display that knows
// nothing of them. Elsewhere (offscreen, say) the picture counts as seen.
class PictureVisibility::Watch
{
public:
    Watch(NativeWindow view, NativeWindow host, Report report)
    {
        if (toolkitOnWayland()) {
            if (auto *widget = qobject_cast<QOpenGLWidget *>(QWidget::find(WId(view))))
                m_wayland.reset(new WaylandVisibility(widget, std::move(report)));
        } else if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            m_x11.reset(new X11Visibility(view, host, std::move(report)));
        }
    }

private:
    std::unique_ptr<X11Visibility> m_x11;
    std::unique_ptr<WaylandVisibility> m_wayland;
};

PictureVisibility::PictureVisibility(NativeWindow view, NativeWindow host, Report report)
    : m_watch(new Watch(view, host, std::move(report)))
{
}

PictureVisibility::~PictureVisibility() = default;

bool PictureVisibility::nativeMessage(void *, qintptr *)
{
    return false; // X11's events come to the watch's own connection, Wayland's to its own queue
}
