// SPDX-License-Identifier: MIT
#include "framecostmeter.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLTimerQuery>

constexpr int kMostPending = 8; // frames in flight; older ones were never shown and are dropped

FrameCostMeter::FrameCostMeter() = default;

FrameCostMeter::~FrameCostMeter()
{
    qDeleteAll(m_allQueries);
}

void FrameCostMeter::init()
{
    destroy();
    m_clock.start();
    // The toolkit's query must die with its context current and not be
    // destroyed by hand before: its destructor then dereferences no context.
    QOpenGLTimerQuery probe;
    m_timerQueries = probe.create();
}

void FrameCostMeter::destroy()
{
    qDeleteAll(m_allQueries);
    m_allQueries.clear();
    m_idleQueries.clear();
    m_pending.clear();
    m_runningQuery = nullptr;
    m_frameStartNs = -1;
}

double FrameCostMeter::msSince(qint64 startNs) const
{
    return double(m_clock.nsecsElapsed() - startNs) / 1e6;
}

QOpenGLTimerQuery *FrameCostMeter::freeQuery()
{
    if (!m_idleQueries.isEmpty())
        return m_idleQueries.takeLast();
    auto *query = new QOpenGLTimerQuery;
    if (!query->create()) {
        delete query;
        return nullptr;
    }
    m_allQueries.append(query);
    return query;
}

void FrameCostMeter::beginFrame()
{
    m_frameStartNs = m_clock.nsecsElapsed();
}

void FrameCostMeter::beginShaderPass()
{
    m_runningQuery = m_timerQueries ? freeQuery() : nullptr;
    if (m_runningQuery)
        m_runningQuery->begin();
    else
        m_passStartNs = m_clock.nsecsElapsed();
}

void FrameCostMeter::endShaderPass(QSize renderSize)
{
    Pending pending;
    pending.renderSize = renderSize;
    if (m_runningQuery) {
        m_runningQuery->end();
        pending.query = m_runningQuery;
        m_runningQuery = nullptr;
    } else {
        QOpenGLContext::currentContext()->functions()->glFinish();
        pending.shaderMs = msSince(m_passStartNs);
    }
    m_pending.append(pending);
    while (m_pending.size() > kMostPending) {
        if (m_pending.first().query)
            m_idleQueries.append(m_pending.first().query);
        m_pending.removeFirst();
    }
}

void FrameCostMeter::frameShown()
{
    if (m_frameStartNs < 0)
        return;
    for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it) {
        if (it->frameMs < 0.0) {
            it->frameMs = msSince(m_frameStartNs);
            break;
        }
    }
    m_frameStartNs = -1;
}

QVector<AdaptiveRenderSize::Frame> FrameCostMeter::takeMeasured()
{
    QVector<AdaptiveRenderSize::Frame> measured;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->query && it->query->isResultAvailable()) {
            it->shaderMs = double(it->query->waitForResult()) / 1e6;
            m_idleQueries.append(it->query);
            it->query = nullptr;
        }
        if (it->shaderMs >= 0.0 && it->frameMs >= 0.0) {
            measured.append({it->renderSize, it->shaderMs, it->frameMs});
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    return measured;
}
