// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

// Whether GNOME's session manager holds an idle inhibitor (a video playing,
// a presentation): IsInhibited(8) on org.gnome.SessionManager, asked again
// on InhibitorAdded and InhibitorRemoved. Mutter's IdleMonitor holds its
// idle watches meanwhile; this keeps a saver from starting when an
// inhibitor comes after the session went idle, on every idle source. Never
// inhibited where there is no GNOME session manager.
class SessionInhibitors : public QObject
{
    Q_OBJECT

public:
    explicit SessionInhibitors(QObject *parent = nullptr);
    ~SessionInhibitors() override = default;

    bool isInhibited() const { return m_inhibited; }
    bool isWatching() const { return m_watching; }

signals:
    void inhibitedChanged(bool inhibited);

private slots:
    void askAgain();

private:
    bool m_watching = false;
    bool m_inhibited = false;
};
