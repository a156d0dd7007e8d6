// SPDX-License-Identifier: MIT
#include "qtstill.h"

QtStill::QtStill(QWidget *parent)
    : QtCorvale(parent)
{
}

QtStill::~QtStill() = default;

void QtStill::setTime(float time)
{
    m_time = time;
    update();
}

void QtStill::paintGL()
{
    paintFrame(m_time);
}
