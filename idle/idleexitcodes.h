// SPDX-License-Identifier: MIT
#pragma once

// corvale-idle's exit codes besides 0 (ended by SIGTERM, SIGINT or SIGHUP).
// Each comes with one line on standard error that says why.
enum IdleExitCode : int {
    kIdleExitUsage = 2,        // a command line it cannot use
    kIdleExitNoIdleSource = 3, // nothing in this session tells it the user is idle, or a daemon does the job already
    kIdleExitNoSaver = 4,      // the saver program is not there or cannot be run
    kIdleExitSourceLost = 5,   // the idle source went away (the compositor or the shell ended)
};
