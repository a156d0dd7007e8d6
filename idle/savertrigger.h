// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>

class SaverLauncher;

// Decides when the saver starts and ends. It starts when the session has
// gone idle, unless something inhibits idleness or the session is locked,
// and only one saver at a time; after a start it waits for the user to be
// active again before it starts another, so a saver that ended on its own
// is not started again while nobody is there. A lock ends a running saver.
class SaverTrigger : public QObject
{
    Q_OBJECT

public:
    SaverTrigger(SaverLauncher *launcher, int timeoutMs, QObject *parent = nullptr);
    ~SaverTrigger() override = default;

    // The idle source's word: no input for the timeout, input again.
    void sessionIdle();
    void sessionActive();
    // An inhibitor (a video playing) held or let go. Let go while the
    // session is still idle, the saver starts after another timeout without
    // input, as Mutter and wlroots count their idle time again from then.
    void setInhibited(bool inhibited);
    // Whether that second timeout is running.
    bool isCountingAfterInhibitor() const { return m_afterInhibitor.isActive(); }
    // Unlocking starts nothing: whoever unlocked is there.
    void setLocked(bool locked);

private:
    void startIfDue();

    SaverLauncher *m_launcher;
    bool m_idle = false;
    bool m_activeSinceStart = true; // the user was there since the last start (or none was started yet)
    bool m_inhibited = false;
    bool m_locked = false;
    QTimer m_afterInhibitor;
};
