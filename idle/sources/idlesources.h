// SPDX-License-Identifier: MIT
#pragma once

#include "idlesource.h"

// One per desktop, for findIdleSource; each returns null and says why where
// its desktop is not there.
std::unique_ptr<IdleSource> waylandIdleSource(int timeoutMs, QString *why);
std::unique_ptr<IdleSource> mutterIdleSource(int timeoutMs, QString *why);
std::unique_ptr<IdleSource> x11IdleSource(int timeoutMs, QString *why);
