// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <vector>

typedef struct _XDisplay Display;

// Watches the X server from outside the program under test: every top-level
// window it creates gets a DAMAGE object, and each finished drawing request
// on one of them counts as a frame presented, stamped when it arrives here.
class ScreenWatch
{
public:
    ScreenWatch();
    ~ScreenWatch();

    ScreenWatch(const ScreenWatch &) = delete;
    ScreenWatch &operator=(const ScreenWatch &) = delete;

    bool isValid() const { return m_valid; }
    int connectionFd() const;

    // Forgets every window and frame seen so far.
    void reset();

    // Handles whatever the server has sent; never blocks.
    void readEvents();

    const std::vector<qint64> &frameTimes() const { return m_frameTimes; }
    int windowCount() const { return int(m_windows.size()); }

    // True once one of the watched windows has the keyboard focus.
    bool watchedWindowHasFocus();

    // A real key press and release through the server's input path (XTest,
    // as xdotool does); returns the time the press was flushed to the server.
    qint64 pressKey();

private:
    Display *m_display = nullptr;
    bool m_valid = false;
    int m_damageEventBase = 0;
    std::vector<unsigned long> m_windows;
    std::vector<qint64> m_frameTimes;
};
