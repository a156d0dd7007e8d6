// SPDX-License-Identifier: MIT
#pragma once

// The largest id an X window can have: X resource ids have 29 bits.
constexpr long long kLargestWindowId = 0x1fffffff;
