// SPDX-License-Identifier: MIT
#include "qtpreview.h"

#include "eventloop.h"
#include "terminationsignals.h"

#include <QtMath>

constexpr int kHostCheckMs = 1000;    // ms, coarse timer: also checks the host before the view's own timer runs
constexpr int kHostPollMs = 500;      // ms between looks for a host that is not there yet
constexpr int kHostWaitAttempts = 10; // polls before giving up: about five seconds

// A number outside the platform's window range names no window; it is
// never narrowed into one that might.
static NativeWindow hostHandleFrom(const QString &text)
{
    const qlonglong value = text.toLongLong(nullptr, 10);
    return isHostHandleInRange(value) ? NativeWindow(value) : NativeWindow(0);
}

QtPreview::QtPreview(const QString &handle, QWidget *parent)
    : QtCorvale(parent)
    , m_hostWindow(hostHandleFrom(handle))
{
    setWindowFlags(Qt::FramelessWindowHint);
    winId(); // the native window must exist before it can move into the host
    if (hostExists())
        embedInHost();
}

bool QtPreview::hostExists() const
{
    return hostWindowExists(m_hostWindow, NativeWindow(winId()));
}

void QtPreview::embedInHost()
{
    // A window that did not move into the host would show as a stray one
    // of its own: that ends the way a missing host does.
    if (!makeChildOfHost(NativeWindow(winId()), m_hostWindow))
        return;
    move(0, 0);

    // The host counts device pixels and the toolkit places us in
    // device-independent ones; rounding up covers the host's last pixel.
    HostClientSize host;
    if (readHostClientSize(m_hostWindow, &host)) {
        const qreal ratio = devicePixelRatioF();
        resize(qCeil(host.width / ratio), qCeil(host.height / ratio));
    } else {
        resize(sizeHint());
    }
    // Once: a host that changes its size later is not followed.
    m_embedded = true;
}

void QtPreview::showEvent(QShowEvent *event)
{
    QtCorvale::showEvent(event);

    // A handle that names no possible window never will: no wait for it.
    int attemptsLeft = m_hostWindow != 0 ? kHostWaitAttempts : 0;
    while (!m_embedded && !hostExists() && attemptsLeft > 0 && !terminationRequested()) {
        sleepMilliseconds(kHostPollMs);
        --attemptsLeft;
    }
    if (!m_embedded && hostExists())
        embedInHost();

    if (!m_embedded) {
        // Without a host the preview would show as a stray window of its own.
        setAttribute(Qt::WA_DontShowOnScreen);
        return;
    }
    startTimer(kHostCheckMs, Qt::CoarseTimer);
    if (!m_visibility)
        m_visibility.reset(
            new PictureVisibility(NativeWindow(winId()), m_hostWindow, [this](bool seen) { setPictureSeen(seen); }));
}

void QtPreview::timerEvent(QTimerEvent *event)
{
    QtCorvale::timerEvent(event);
    if (!hostExists())
        endEventLoop();
}

bool QtPreview::nativeEvent(const QByteArray &eventType, void *message, NativeEventResult *result)
{
    // The base first, as every handler here; it takes none of these messages.
    return QtCorvale::nativeEvent(eventType, message, result) || passNativeEvent(m_visibility.get(), message, result);
}
