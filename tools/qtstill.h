// SPDX-License-Identifier: MIT
#pragma once

#include "qtcorvale.h"

// A terrain view frozen at one animation time: the view's own draw path,
// fed a fixed clock instead of the elapsed time. The time is a double, as
// the view's own clock is, so a still can show any day of a long run.
class QtStill : public QtCorvale
{
    Q_OBJECT

public:
    explicit QtStill(QWidget *parent = nullptr);
    ~QtStill() override;

    double time() const { return m_time; }
    void setTime(double time);

    // Every ray takes all its march samples, as before the early stop: the
    // same picture at the earlier cost. Call before the view is shown.
    void setFullMarch(bool fullMarch);

protected:
    void paintGL() override;

private:
    double m_time = 0.0;
};
