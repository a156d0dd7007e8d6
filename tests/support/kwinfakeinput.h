// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QString>

struct org_kde_kwin_fake_input;
struct wl_display;
struct wl_registry;

// Keys, buttons and pointer moves fed into KWin through its fake-input
// protocol (offered where KWIN_WAYLAND_NO_PERMISSION_CHECKS is set). KWin's
// device for them lives only while this connection does, so it is made
// once and kept; each call returns once KWin has taken the event.
class KWinFakeInput
{
public:
    KWinFakeInput() = default;
    ~KWinFakeInput();

    KWinFakeInput(const KWinFakeInput &) = delete;
    KWinFakeInput &operator=(const KWinFakeInput &) = delete;

    // `socket`: the compositor's socket, by full path.
    bool connectTo(const QString &socket, QString *failure);
    // A key by its Linux input code, pressed and released.
    bool pressKey(quint32 code, QString *failure);
    // The pointer to a place in the compositor's global coordinates.
    bool moveTo(QPoint position, QString *failure);
    bool clickAt(QPoint position, QString *failure);

private:
    bool sent(const char *what, QString *failure);

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    org_kde_kwin_fake_input *m_input = nullptr;
};
