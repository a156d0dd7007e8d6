// SPDX-License-Identifier: MIT
#pragma once

#include "picturevisibility.h"
#include "qtcorvale.h"

#include <memory>

// The full-screen saver window: hides the pointer and ends the program on
// any key, any mouse button or sustained mouse movement. It draws nothing
// while nobody can see it, and still ends the same way then.
class QtMain : public QtCorvale
{
    Q_OBJECT

public:
    explicit QtMain(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, NativeEventResult *result) override;

private:
    qint32 m_moveCount;
    std::unique_ptr<PictureVisibility> m_visibility; // from the first show on
};
