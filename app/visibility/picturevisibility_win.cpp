// SPDX-License-Identifier: MIT
#include "picturevisibility.h"

#include "seenstate.h"

#include <QTimer>

#include <windows.h>

#include <cstring>

// GUID_CONSOLE_DISPLAY_STATE: MinGW declares it only with a GUID library.
static const GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr DWORD kDisplayOff = 0; // then 1 on, 2 dimmed: a dimmed display is still seen

// Another process's window sends us nothing when it is hidden or minimised:
// the host is asked about this often, a few cheap calls each time.
constexpr int kHostPollMs = 250; // ms

// Why the picture may be unseen, one bit each.
enum Unseen : unsigned {
    DisplayOff = 1u << 0,
    HostHidden = 1u << 1,
};

class PictureVisibility::Watch
{
public:
    Watch(NativeWindow view, NativeWindow host, Report report);
    ~Watch();

    bool message(const MSG *message, qintptr *result);

private:
    void pollHost();

    HWND m_view;
    HWND m_host;
    HPOWERNOTIFY m_displayNotification = nullptr;
    std::unique_ptr<QTimer> m_hostPoll;
    SeenState m_seen;
};

PictureVisibility::Watch::Watch(NativeWindow view, NativeWindow host, Report report)
    : m_view(reinterpret_cast<HWND>(view))
    , m_host(reinterpret_cast<HWND>(host))
    , m_seen(std::move(report))
{
    // Windows answers at once with the display's state, then on each change.
    m_displayNotification =
        RegisterPowerSettingNotification(m_view, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!m_host)
        return;
    m_hostPoll.reset(new QTimer);
    m_hostPoll->setInterval(kHostPollMs);
    QObject::connect(m_hostPoll.get(), &QTimer::timeout, [this] { pollHost(); });
    m_hostPoll->start();
    pollHost();
}

PictureVisibility::Watch::~Watch()
{
    if (m_displayNotification)
        UnregisterPowerSettingNotification(m_displayNotification);
}

void PictureVisibility::Watch::pollHost()
{
    // Visible: the host and every ancestor shown. A minimised top-level
    // window stays "visible" but shows only its title.
    m_seen.setUnseenBecause(HostHidden, !IsWindowVisible(m_host) || IsIconic(GetAncestor(m_host, GA_ROOT)));
    m_seen.updateSeen();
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
    m_seen.setUnseenBecause(DisplayOff, state == kDisplayOff);
    m_seen.updateSeen();
    *result = TRUE;
    return true;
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
