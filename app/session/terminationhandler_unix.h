// SPDX-License-Identifier: MIT
#pragma once

// The termination signals (SIGTERM, SIGINT, SIGHUP) as both their catchers
// see them: the program's own, which ends the event loop, and the
// supervisor of a handed connection, which passes them on to its child.

// Calls `handler` for each termination signal from now on; a system call
// it interrupts is restarted.
void setTerminationHandler(void (*handler)(int));

// Holds the termination signals back until unblockTerminationSignals(): one
// that comes meanwhile waits for the handler instead of ending the process
// by its default action. Across a fork both sides inherit it, and each lets
// the signals through once its own handler is set.
void blockTerminationSignals();
void unblockTerminationSignals();
