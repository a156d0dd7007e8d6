// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <memory>

// Where the session says whether its user is idle: one implementation per
// desktop, chosen at run time by findIdleSource.
//   Wayland (idlesource_wayland.cpp): ext-idle-notify-v1, else
//     org_kde_kwin_idle (KDE Plasma, sway, other wlroots compositors); the
//     compositor leaves out the time an idle inhibitor is held;
//   GNOME (idlesource_mutter.cpp): Mutter's IdleMonitor on the session bus,
//     which holds its idle watches while GNOME's session has an idle
//     inhibitor;
//   X11 (idlesource_x11.cpp): the MIT-SCREEN-SAVER extension's idle time,
//     where no screensaver daemon runs already.
class IdleSource : public QObject
{
    Q_OBJECT

public:
    explicit IdleSource(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    ~IdleSource() override = default;

    // What it listens to, for the companion's first line.
    virtual QString name() const = 0;

signals:
    // No input for the timeout.
    void idle();
    // Input again, after idle().
    void active();
    // The source went away: the compositor or the shell ended.
    void lost(const QString &why);
};

// This session's idle source for the timeout; null, with the reasons for
// every desktop tried in `why`, where there is none.
std::unique_ptr<IdleSource> findIdleSource(int timeoutMs, QString *why);
