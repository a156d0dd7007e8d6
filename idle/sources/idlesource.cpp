// SPDX-License-Identifier: MIT
#include "idlesource.h"

#include "idlesources.h"

#include <QStringList>

// A Wayland session is asked first: there DISPLAY is Xwayland's, whose idle
// time knows nothing of Wayland clients' input. GNOME's compositor speaks
// neither idle protocol; Mutter's own service serves GNOME on Wayland and
// on X11. Plain X11 comes last.
std::unique_ptr<IdleSource> findIdleSource(int timeoutMs, QString *why)
{
    QStringList reasons;
    QString reason;
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (wayland) {
        if (auto source = waylandIdleSource(timeoutMs, &reason))
            return source;
        reasons << reason;
    }
    if (auto source = mutterIdleSource(timeoutMs, &reason))
        return source;
    reasons << reason;
    if (wayland) {
        reasons << QStringLiteral("the X11 idle time is not asked in a Wayland session");
    } else {
        if (auto source = x11IdleSource(timeoutMs, &reason))
            return source;
        reasons << reason;
    }
    *why = reasons.join(QStringLiteral("; "));
    return nullptr;
}
