// SPDX-License-Identifier: MIT
#pragma once

#include "seenstate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>

class OutputPower;
class QOpenGLWidget;
class QScreen;
class QWindow;
struct wl_callback;
struct wl_display;
struct wl_event_queue;
struct wl_surface;

// The picture's visibility on Wayland, from what the compositor tells:
// - the view's output powered off (see OutputPower);
// - its frames not shown: the compositor answers a surface's frame callback
//   once a frame of it was shown, and a surface on no visible output gets no
//   answer; a few frames drawn without one make the picture unseen. Their
//   callbacks are answered once the surface is shown again.
// While unseen the view draws nothing and the watch polls its queue once a
// repaint period; while seen it polls after every frame.
//
// The toolkit destroys a window's surface when it hides it and makes a new
// one when it shows it again; the watch follows both through the toolkit's
// window, so that no request goes to a surface that is gone.
// A view that goes lets the frame it showed last be answered first.
class WaylandVisibility : public QObject
{
    Q_OBJECT

public:
    WaylandVisibility(QOpenGLWidget *view, SeenState::Report report);
    ~WaylandVisibility() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // Connected by name to a private signal of the toolkit's window.
    void dropSurface();

private:
    static void onFrameDone(void *data, wl_callback *callback, uint32_t time);

    void beforeFrame();
    void afterFrame();
    void awaitLastFrameAnswer();
    void pollEvents();
    void followWindow();
    void followPlatformWindow();
    void wrapSurface();
    void followScreen();

    QPointer<QOpenGLWidget> m_view;
    SeenState m_seen;
    QTimer m_poll;
    wl_display *m_display = nullptr;
    wl_event_queue *m_queue = nullptr; // ours: the toolkit may read its own on another thread
    QPointer<QWindow> m_window;
    QPointer<QObject> m_platformWindow;     // the toolkit's side of m_window
    bool m_followsSurface = false;          // it tells when it destroys its surface
    wl_surface *m_surfaceWrapper = nullptr; // the toolkit's surface, with its events on our queue
    QList<wl_callback *> m_frameCallbacks;  // unanswered, oldest first
    int m_unansweredFrames = 0;             // frames drawn since the last answer
    QPointer<QScreen> m_screen;
    std::unique_ptr<OutputPower> m_power;
};
