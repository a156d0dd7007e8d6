// SPDX-License-Identifier: MIT
#pragma once

constexpr int kRepaintMs = 25; // ms, coarse timer: about 40 frames a second
