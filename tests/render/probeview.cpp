// SPDX-License-Identifier: MIT
#include "probeview.h"

ProbeView::ProbeView(QWidget *parent)
    : QtCorvale(parent)
{
}

void ProbeView::setFixedTime(float time)
{
    m_timeFixed = true;
    m_fixedTime = time;
}

void ProbeView::initializeGL()
{
    QtCorvale::initializeGL();
    ++m_initialisations;
}

void ProbeView::paintGL()
{
    if (m_timeFixed)
        paintFrame(m_fixedTime);
    else
        QtCorvale::paintGL();
}
