// SPDX-License-Identifier: MIT
#pragma once

#include "timebounds.h"

#include <functional>

// Waits until the condition holds, at most timeoutMs; true when it did. The
// test's own events are handled meanwhile, so a process the test started
// notices its end and its output is read. The condition is asked at once,
// then every pollMs: a look that runs an X tool should not run back to back.
bool waitFor(const std::function<bool()> &condition, int timeoutMs, int pollMs = kPollMs);
