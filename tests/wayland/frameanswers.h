// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QStringList>

// What a program's Wayland log (WAYLAND_DEBUG=client) says of its frame
// callbacks: how many were answered, and which were still waiting for an
// answer when the surface they were asked on was destroyed, each as
// "wl_callback@7 of wl_surface@3". libwayland writes each line whole, the
// requests as they are sent and the events as they are handled, whichever
// thread handles them.
struct FrameAnswers
{
    int answered = 0;
    QStringList unansweredAtSurfaceEnd;
};

FrameAnswers frameAnswersIn(const QByteArray &log);
