// SPDX-License-Identifier: MIT
#pragma once

#include "qtcorvale.h"

// The full-screen saver window: hides the pointer and ends the program on
// any key, any mouse button or sustained mouse movement.
class QtMain : public QtCorvale
{
    Q_OBJECT

public:
    explicit QtMain(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    qint32 m_moveCount;
};
