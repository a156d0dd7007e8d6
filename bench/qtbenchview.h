// SPDX-License-Identifier: MIT
#pragma once

#include "qtstill.h"

// A still view that can time one frame of its own draw path.
class QtBenchView : public QtStill
{
    Q_OBJECT

public:
    explicit QtBenchView(QWidget *parent = nullptr);
    ~QtBenchView() override;

    // Draws one frame into the view's framebuffer and waits for the GL to
    // finish it; returns the wall-clock time taken in milliseconds.
    double timeFrame();
};
