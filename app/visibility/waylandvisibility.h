// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class OutputPower;
class QOpenGLWidget;
class QScreen;
struct wl_callback;
struct wl_display;
struct wl_event_queue;
struct wl_surface;

// Whether anybody can see a view on Wayland, from what the compositor says:
// - its output powered off (see OutputPower);
// - its frames not shown: the compositor tells a surface when a frame of it
//   was shown, and a surface on no visible output gets no such word; a few
//   frames drawn without it make the picture unseen. The word asked for with
//   the last of them comes once the surface is shown again.
// While unseen the view draws nothing and the watch looks for news once a
// repaint period; while seen it looks after every frame.
class WaylandVisibility : public QObject
{
public:
    using Report = std::function<void(bool seen)>;

    WaylandVisibility(QOpenGLWidget *view, Report report);
    ~WaylandVisibility() override;

    static void onShown(void *watch, wl_callback *callback, uint32_t time);

private:
    void afterFrame();
    void look();
    void followWindow();
    void forgetSurface();
    void tell();

    QPointer<QOpenGLWidget> m_view;
    Report m_report;
    QTimer m_look;
    wl_display *m_display = nullptr;
    wl_event_queue *m_queue = nullptr; // our own: the toolkit may read its own on another thread
    wl_surface *m_surface = nullptr;   // the toolkit's, as last seen
    wl_surface *m_ours = nullptr;      // the same, on our queue
    wl_callback *m_asked = nullptr;
    int m_framesSinceAsked = 0;
    QScreen *m_screen = nullptr;
    std::unique_ptr<OutputPower> m_power;

    bool m_outputOn = true;
    bool m_framesShown = true;
    bool m_seen = true;
};
