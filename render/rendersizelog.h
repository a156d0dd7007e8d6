// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

// Off by default; QT_LOGGING_RULES="corvale.render.debug=true" shows each
// view's probe and every change of its render size.
Q_DECLARE_LOGGING_CATEGORY(lcRenderSize)
