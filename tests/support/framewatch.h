// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

typedef struct _XDisplay Display;
union _XEvent;

// True when the event is the last damage report of one drawing request,
// which counts as one frame shown; *drawable is then the window drawn on.
bool endsFrame(const _XEvent &event, int damageEventBase, quint64 *drawable = nullptr);

// Counts the frames a window shows, seen as damage on the X server through a
// connection of its own. Two frames painted after an input event prove that
// the program's event loop has turned in between, so the event was handled
// on its own and not merged with a later one.
class FrameWatch
{
public:
    explicit FrameWatch(quint64 window);
    ~FrameWatch();

    FrameWatch(const FrameWatch &) = delete;
    FrameWatch &operator=(const FrameWatch &) = delete;

    bool isValid() const { return m_damage != 0; }

    // Forgets every frame shown so far.
    void restart();

    // How many frames were shown since restart().
    int shown();

private:
    void readEvents();

    Display *m_display = nullptr;
    quint64 m_damage = 0;
    int m_eventBase = 0;
    int m_frames = 0;
};
