// SPDX-License-Identifier: MIT
#include "openglprobe.h"

#include <QOpenGLContext>

bool viewsCanBeShown()
{
#if QT_VERSION_MAJOR >= 6
    QOpenGLContext probe;
    return probe.create();
#else
    return true;
#endif
}
