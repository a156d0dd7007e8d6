// SPDX-License-Identifier: MIT
#include "rendersizelog.h"

Q_LOGGING_CATEGORY(lcRenderSize, "corvale.render", QtWarningMsg)
