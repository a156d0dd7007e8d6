// SPDX-License-Identifier: MIT
#include "picturevisibility.h"

#include <QTimer>

#include <windows.h>

#include <cstring>

// GUID_CONSOLE_DISPLAY_STATE: MinGW declares it only with a GUID library.
static const GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr DWORD kDisplayOff = 0; // then 1 on, 2 dimmed: a dimmed display is still seen

// Another process's window sends us nothing when it is hidden or minimised:
// the host is looked at this often, a few cheap calls each time.
constexpr int kHostLookMs = 250; // ms

class PictureVisibility::Watch
{
public:
    Watch(NativeWindow view, NativeWindow host, Report report);
    ~Watch();

    bool message(const MSG *message, qintptr *result);

private:
    void lookAtHost();
    void tell();

    HWND m_view;
    HWND m_host;
    HPOWERNOTIFY m_displayNotification = nullptr;
    std::unique_ptr<QTimer> m_hostLook;
    Report m_report;

    bool m_displayOff = false;
    bool m_hostHidden = false;
    bool m_seen = true;
};

PictureVisibility::Watch::Watch(NativeWindow view, NativeWindow host, Report report)
    : m_view(reinterpret_cast<HWND>(view))
    , m_host(reinterpret_cast<HWND>(host))
    , m_report(std::move(report))
{
    // Windows answers at once with the display's state, then on each change.
    m_displayNotification =
        RegisterPowerSettingNotification(m_view, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!m_host)
        return;
    m_hostLook.reset(new QTimer);
    m_hostLook->setInterval(kHostLookMs);
    QObject::connect(m_hostLook.get(), &QTimer::timeout, [this] { lookAtHost(); });
    m_hostLook->start();
    lookAtHost();
}

PictureVisibility::Watch::~Watch()
{
    if (m_displayNotification)
        UnregisterPowerSettingNotification(m_displayNotification);
}

void PictureVisibility::Watch::lookAtHost()
{
    // Visible: the host and every ancestor shown. A minimised top-level
    // window stays "visible" but shows only its title.
    m_hostHidden = !IsWindowVisible(m_host) || IsIconic(GetAncestor(m_host, GA_ROOT));
    tell();
}

bool PictureVisibility::Watch::message(const MSG *message, qintptr *result)
{
    if (message->hwnd != m_view || message->message != WM_POWERBROADCAST || message->wParam != PBT_POWERSETTINGCHANGE)
        return false;
    const auto *setting = reinterpret_cast<const POWERBROADCAST_SETTING *>(message->lParam);
    if (!setting || !IsEqualGUID(setting->PowerSetting, kConsoleDisplayState) || setting->DataLength < sizeof(DWORD))
        return false;
    // Each notification tells the whole state: from dimmed it may go
    // straight to on, or from off to dimmed.
    DWORD state = 0;
    std::memcpy(&state, setting->Data, sizeof state);
    m_displayOff = state == kDisplayOff;
    tell();
    *result = TRUE;
    return true;
}

void PictureVisibility::Watch::tell()
{
    const bool seen = !m_displayOff && !m_hostHidden;
    if (seen == m_seen)
        return;
    m_seen = seen;
    m_report(seen);
}

PictureVisibility::PictureVisibility(NativeWindow view, NativeWindow host, Report report)
    : m_watch(new Watch(view, host, std::move(report)))
{
}

PictureVisibility::~PictureVisibility() = default;

bool PictureVisibility::nativeMessage(void *message, qintptr *result)
{
    return m_watch->message(static_cast<const MSG *>(message), result);
}
