// SPDX-License-Identifier: MIT
#include "seenstate.h"

#include <QLoggingCategory>

#include <utility>

// Off by default; QT_LOGGING_RULES="corvale.visibility.debug=true" shows
// every change of a view's answer and the reasons behind it.
Q_LOGGING_CATEGORY(lcVisibility, "corvale.visibility", QtWarningMsg)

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
    qCDebug(lcVisibility, "%p: picture %s (reasons 0x%x)", static_cast<void *>(this),
            m_reportedSeen ? "seen" : "unseen", m_reasons);
    m_report(m_reportedSeen);
}
