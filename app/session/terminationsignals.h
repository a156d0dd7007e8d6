// SPDX-License-Identifier: MIT
#pragma once

// Screensaver hosts on Unix end their display programs with SIGTERM. These
// signals, and SIGINT and SIGHUP, end the event loop like any other quit, so
// that the windows are torn down and the exit code is 0.

// Catches the termination signals from now on, and lets through those the
// supervisor of a handed connection held back across its fork: one that
// came meanwhile is caught now. Call it before the application object
// exists, so that an early signal is not lost.
void catchTerminationSignals();

// Ends the application's event loop for every signal caught, those caught
// before the loop started included. Needs the application object.
void quitOnTerminationSignals();

// Whether a termination signal has been caught.
bool terminationRequested();
