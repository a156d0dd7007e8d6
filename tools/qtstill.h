// SPDX-License-Identifier: MIT
#pragma once

#include "qtcorvale.h"

// A terrain view frozen at one animation time: the view's own draw path,
// fed a fixed clock instead of the elapsed time.
class QtStill : public QtCorvale
{
    Q_OBJECT

public:
    explicit QtStill(QWidget *parent = nullptr);
    ~QtStill() override;

    float time() const { return m_time; }
    void setTime(float time);

protected:
    void paintGL() override;

private:
    float m_time = 0.0f;
};
