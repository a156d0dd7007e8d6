// SPDX-License-Identifier: MIT
#include "qtstill.h"

#include "frameclock.h"

QtStill::QtStill(QWidget *parent)
    : QtCorvale(parent)
{
}

QtStill::~QtStill() = default;

void QtStill::setTime(double time)
{
    m_time = time;
    update();
}

void QtStill::paintGL()
{
    paintFrame(frameClockAt(m_time));
}
