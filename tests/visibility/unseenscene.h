// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QString>

typedef struct _XDisplay Display;

// What the test does to the screen to hide a view and show it again, each
// step done once the X server has carried it out: a window of the test's
// own over everything, windows of other programs unmapped and mapped again
// (any client may), a frame that a host is moved into as a window manager
// would, and the X server's own screen saver.
class UnseenScene
{
public:
    UnseenScene();
    ~UnseenScene();

    UnseenScene(const UnseenScene &) = delete;
    UnseenScene &operator=(const UnseenScene &) = delete;

    bool isValid() const { return m_display != nullptr; }

    // A plain window over the whole screen, above every other.
    bool cover();
    bool uncover();

    bool unmap(quint64 window);
    bool map(quint64 window);

    // Moves `window` into a new frame window of the test's own, at the same
    // place on the screen; returns the frame, or 0.
    quint64 frame(quint64 window, const QRect &geometry);

    // `xset s activate` and `xset s reset`; false, with the reason, when xset failed.
    static bool serverSaver(bool on, QString *failure);

private:
    bool sync();

    Display *m_display = nullptr;
    quint64 m_cover = 0;
    quint64 m_frame = 0;
};
