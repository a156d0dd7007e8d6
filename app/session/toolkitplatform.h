// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// The toolkit's own default in a Wayland session: Wayland, else X11.
constexpr char kWaylandThenX11[] = "wayland;xcb";

// What the toolkit reads to choose its platform on Linux.
struct PlatformEnvironment
{
    QString option;                 // the value of its -platform option; empty: none given
    QString requested;              // QT_QPA_PLATFORM; empty: unset
    QString sessionType;            // XDG_SESSION_TYPE
    bool hasWaylandDisplay = false; // whether WAYLAND_DISPLAY is set
};

// The platforms Qt `qtMajorVersion` tries on Linux, ";"-separated in its
// order: the -platform option, else QT_QPA_PLATFORM, else its default. The
// default is "wayland;xcb" in a Wayland session, "xcb" elsewhere; Qt 5.15
// takes only XDG_SESSION_TYPE=wayland for a Wayland session, Qt 6.4 also a
// set WAYLAND_DISPLAY. Neither minds the desktop (GNOME included).
QString toolkitPlatformFor(const PlatformEnvironment &environment, int qtMajorVersion);

// The same for this process's environment and the Qt it is built against:
// the platforms the toolkit will try, given `platformOption`, the value of
// its -platform option (empty: the platforms before its command line).
QString toolkitPlatform(const QString &platformOption = QString());

// The plugins' names in `platforms`, in their order: "xcb:option=value"
// passes options to the xcb plugin.
QStringList platformPluginNames(const QString &platforms);

// Whether `platform`, a platform plugin's name as the toolkit takes it
// ("wayland", "wayland-egl", ...), is one of Wayland's; where `platform` is
// a list, whether its first entry is.
bool isWaylandPlatform(const QString &platform);

// Whether the running application went to a Wayland compositor.
bool toolkitOnWayland();
