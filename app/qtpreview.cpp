// SPDX-License-Identifier: MIT
#include "qtpreview.h"

QtPreview::QtPreview(const QString &handle, QWidget *parent)
    : QtCorvale(parent)
{
    Q_UNUSED(handle)
}
