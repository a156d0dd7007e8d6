// SPDX-License-Identifier: MIT
#include "seenstate.h"

#include <utility>

SeenState::SeenState(Report report)
    : m_report(std::move(report))
{
}

void SeenState::setUnseenBecause(unsigned reason, bool holds)
{
    if (holds)
        m_reasons |= reason;
    else
        m_reasons &= ~reason;
}

void SeenState::updateSeen()
{
    if (isSeen() == m_reportedSeen)
        return;
    m_reportedSeen = isSeen();
    m_report(m_reportedSeen);
}
