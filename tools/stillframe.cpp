// SPDX-License-Identifier: MIT
#include "stillframe.h"

#include "qtstill.h"

#include <QGuiApplication>
#include <QOpenGLShaderProgram>
#include <QScreen>
#include <QtMath>

QImage renderStillFrame(QSize pixels, double time, QString *error, bool fullMarch)
{
    QtStill view;
    view.setTime(time);
    view.setFullMarch(fullMarch);
    // The widget is sized in device-independent pixels, the frame in
    // framebuffer pixels. The view is not on a screen yet, so it would
    // answer 1: ask the primary screen, where it will be.
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QSizeF logical = QSizeF(pixels) / ratio;
    if (logical.width() != qFloor(logical.width()) || logical.height() != qFloor(logical.height())) {
        *error = QStringLiteral("%1x%2 pixels is not a whole widget size at device-pixel ratio %3")
                     .arg(pixels.width())
                     .arg(pixels.height())
                     .arg(ratio);
        return QImage();
    }
    // Shown but never mapped: the view gets its resize and its GL set-up
    // exactly as on screen, and draws into its own framebuffer object.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(logical.toSize());
    view.show();

    QImage frame = view.grabFramebuffer();
    if (frame.isNull()) {
        *error = QStringLiteral("no OpenGL framebuffer to read back");
        return QImage();
    }
    // A shader that did not build leaves the view plain white: no picture
    // of the terrain, whatever the file would look like.
    const auto *program = view.findChild<QOpenGLShaderProgram *>();
    if (!program || !program->isLinked()) {
        *error = QStringLiteral("the terrain shader did not build; no frame written");
        return QImage();
    }
    if (frame.size() != pixels) {
        *error = QStringLiteral("framebuffer came out %1x%2 instead of %3x%4")
                     .arg(frame.width())
                     .arg(frame.height())
                     .arg(pixels.width())
                     .arg(pixels.height());
        return QImage();
    }
    frame.setDevicePixelRatio(1.0);
    return frame;
}
