// SPDX-License-Identifier: MIT
#include "qtmain.h"

#include "eventloop.h"

#include <limits>

// A nudged desk or a shaking hand should not end the saver.
constexpr qint32 kToleratedMoves = 11; // mouse-move events; the next one quits

QtMain::QtMain(QWidget *parent)
    : QtCorvale(parent)
    , m_moveCount(0)
{
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void QtMain::mousePressEvent(QMouseEvent *event)
{
    QtCorvale::mousePressEvent(event);
    endEventLoop();
}

void QtMain::mouseMoveEvent(QMouseEvent *event)
{
    QtCorvale::mouseMoveEvent(event);
    const qint32 previous = m_moveCount;
    if (previous < std::numeric_limits<qint32>::max()) // only grows, never wraps
        m_moveCount = previous + 1;
    if (previous >= kToleratedMoves)
        endEventLoop();
}

void QtMain::keyPressEvent(QKeyEvent *event)
{
    QtCorvale::keyPressEvent(event);
    endEventLoop();
}

void QtMain::showEvent(QShowEvent *event)
{
    QtCorvale::showEvent(event);
    // Before the window is mapped, so that its first visibility is reported.
    if (!m_visibility)
        m_visibility.reset(
            new PictureVisibility(NativeWindow(winId()), 0, [this](bool seen) { setPictureSeen(seen); }));
}

bool QtMain::nativeEvent(const QByteArray &eventType, void *message, NativeEventResult *result)
{
    // The base first, as every handler here; it takes none of these messages.
    return QtCorvale::nativeEvent(eventType, message, result) || passNativeEvent(m_visibility.get(), message, result);
}
