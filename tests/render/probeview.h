// SPDX-License-Identifier: MIT
#pragma once

#include "qtcorvale.h"

#include <QImage>

// The terrain view as the tests drive it: it counts its initialisations
// and can paint at a fixed animation time, so that frames compare exactly.
class ProbeView : public QtCorvale
{
    Q_OBJECT

public:
    explicit ProbeView(QWidget *parent = nullptr);

    int initialisations() const { return m_initialisations; }
    void setFixedTime(float time);
    using QtCorvale::pinRenderScale;

    // Paints a fresh frame and returns it as painted, alpha included:
    // grabFramebuffer reads it back without alpha.
    QImage grabFrame();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void capture();

    int m_initialisations = 0;
    bool m_captureNext = false;
    QImage m_captured;
    bool m_timeFixed = false;
    float m_fixedTime = 0.0f;
};
