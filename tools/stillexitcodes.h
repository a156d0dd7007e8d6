// SPDX-License-Identifier: MIT
#pragma once

// Exit codes of corvale-still besides 0.
enum StillExitCode : int {
    kStillExitFailed = 1,   // the frame could not be rendered or written
    kStillExitBadUsage = 2, // the command line was wrong
};
