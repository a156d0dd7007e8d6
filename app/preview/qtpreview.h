// SPDX-License-Identifier: MIT
#pragma once

#include "hostwindow.h"
#include "picturevisibility.h"
#include "qtcorvale.h"

#include <memory>

// The live miniature inside the screensaver host's preview window. It fills
// the host's client area and ends the program once the host window is gone.
class QtPreview : public QtCorvale
{
    Q_OBJECT

public:
    explicit QtPreview(const QString &handle, QWidget *parent = nullptr);

    // False when showing gave up waiting for the host: the preview then
    // never appears on screen and the program should end.
    bool isEmbedded() const { return m_embedded; }

protected:
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, NativeEventResult *result) override;

private:
    bool hostExists() const;
    void embedInHost();

    NativeWindow m_hostWindow;
    bool m_embedded = false;
    std::unique_ptr<PictureVisibility> m_visibility; // once embedded
};
