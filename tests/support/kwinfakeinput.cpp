// SPDX-License-Identifier: MIT
#include "kwinfakeinput.h"

#include "timebounds.h"
#include "waitfor.h"

#include <QFile>

#include <fake-input-client-protocol.h>
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstring>

constexpr uint32_t kFakeInputVersion = 4; // keyboard_key came with it
constexpr int kDeviceSettleMs = 300;      // ms, KWin adds the device for a new connection after it answers

namespace {

void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= kFakeInputVersion)
        *static_cast<org_kde_kwin_fake_input **>(data) = static_cast<org_kde_kwin_fake_input *>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, kFakeInputVersion));
}

void onGlobalRemoved(void *, wl_registry *, uint32_t) {}

} // namespace

KWinFakeInput::~KWinFakeInput()
{
    if (m_input)
        org_kde_kwin_fake_input_destroy(m_input);
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_display)
        wl_display_disconnect(m_display);
}

bool KWinFakeInput::connectTo(const QString &socket, QString *failure)
{
    m_display = wl_display_connect(QFile::encodeName(socket).constData());
    if (!m_display) {
        *failure = QStringLiteral("no Wayland connection to %1").arg(socket);
        return false;
    }
    static const wl_registry_listener listener = {onGlobal, onGlobalRemoved};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &listener, &m_input);
    wl_display_roundtrip(m_display);
    if (!m_input) {
        *failure = QStringLiteral("KWin offers no fake input of version %1 (KWIN_WAYLAND_NO_PERMISSION_CHECKS unset?)")
                       .arg(kFakeInputVersion);
        return false;
    }
    org_kde_kwin_fake_input_authenticate(m_input, "corvale tests", "input for the saver under test");
    if (!sent("authentication", failure))
        return false;
    // Events sent before KWin has made the device are dropped.
    waitFor([] { return false; }, kDeviceSettleMs);
    return true;
}

bool KWinFakeInput::sent(const char *what, QString *failure)
{
    if (m_display && m_input && wl_display_roundtrip(m_display) >= 0)
        return true;
    *failure = QStringLiteral("KWin did not take the fake %1").arg(QLatin1String(what));
    return false;
}

bool KWinFakeInput::pressKey(quint32 code, QString *failure)
{
    if (!m_input) {
        *failure = QStringLiteral("no fake input");
        return false;
    }
    org_kde_kwin_fake_input_keyboard_key(m_input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(m_input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
    return sent("key", failure);
}

bool KWinFakeInput::moveTo(QPoint position, QString *failure)
{
    if (!m_input) {
        *failure = QStringLiteral("no fake input");
        return false;
    }
    org_kde_kwin_fake_input_pointer_motion_absolute(m_input, wl_fixed_from_int(position.x()),
                                                    wl_fixed_from_int(position.y()));
    return sent("pointer move", failure);
}

bool KWinFakeInput::clickAt(QPoint position, QString *failure)
{
    if (!moveTo(position, failure))
        return false;
    org_kde_kwin_fake_input_button(m_input, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
    org_kde_kwin_fake_input_button(m_input, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
    return sent("click", failure);
}
