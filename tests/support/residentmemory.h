// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// Resident memory of a process in KiB, from VmRSS in /proc/PID/status;
// pid 0 means this process. -1 when it cannot be read.
qint64 residentKiB(qint64 pid = 0);
