// SPDX-License-Identifier: MIT
#include "savertrigger.h"

#include "saverlauncher.h"

#include <cstdio>

SaverTrigger::SaverTrigger(SaverLauncher *launcher, int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_launcher(launcher)
{
    m_afterInhibitor.setSingleShot(true);
    // A coarse timer may fire a twentieth early: the idle time is the user's word.
    m_afterInhibitor.setTimerType(Qt::PreciseTimer);
    m_afterInhibitor.setInterval(timeoutMs);
    connect(&m_afterInhibitor, &QTimer::timeout, this, &SaverTrigger::startIfDue);
    // An idle session that outlived a saver still ending gets the next one.
    connect(m_launcher, &SaverLauncher::ended, this, &SaverTrigger::startIfDue);
}

void SaverTrigger::sessionIdle()
{
    m_idle = true;
    startIfDue();
}

void SaverTrigger::sessionActive()
{
    m_idle = false;
    m_activeSinceStart = true;
    m_afterInhibitor.stop();
}

void SaverTrigger::setInhibited(bool inhibited)
{
    m_inhibited = inhibited;
    if (m_inhibited)
        m_afterInhibitor.stop();
    else if (m_idle && m_activeSinceStart)
        m_afterInhibitor.start();
}

void SaverTrigger::setLocked(bool locked)
{
    m_locked = locked;
    if (m_locked && m_launcher->isRunning()) {
        std::fprintf(stderr, "corvale-idle: the session is locked; ending the saver\n");
        m_launcher->stop();
    }
}

void SaverTrigger::startIfDue()
{
    if (!m_idle || !m_activeSinceStart || m_inhibited || m_locked || m_launcher->isRunning())
        return;
    m_activeSinceStart = false;
    m_launcher->start();
}
