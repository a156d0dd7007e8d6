// SPDX-License-Identifier: MIT
#pragma once

#include "qtcorvale.h"

// The live miniature inside the screensaver host's preview window.
class QtPreview : public QtCorvale
{
    Q_OBJECT

public:
    explicit QtPreview(const QString &handle, QWidget *parent = nullptr);
};
