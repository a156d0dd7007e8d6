// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Whether `platform`, a platform plugin's name as the toolkit takes it
// ("wayland", "wayland-egl", ...), is one of Wayland's.
bool isWaylandPlatform(const QString &platform);

// Whether the running application went to a Wayland compositor.
bool toolkitOnWayland();
