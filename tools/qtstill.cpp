// SPDX-License-Identifier: MIT
#include "qtstill.h"

#include "frameclock.h"

QtStill::QtStill(QWidget *parent)
    : QtCorvale(parent)
{
    // A still is for looking at closely: always every pixel.
    pinRenderScale(1.0);
}

QtStill::~QtStill() = default;

void QtStill::setTime(double time)
{
    m_time = time;
    update();
}

void QtStill::setFullMarch(bool fullMarch)
{
    setFragmentDefines(fullMarch ? QByteArrayLiteral("#define CORVALE_FULL_MARCH\n") : QByteArray());
}

void QtStill::paintGL()
{
    paintFrame(frameClockAt(m_time));
}
