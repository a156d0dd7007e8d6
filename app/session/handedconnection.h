// SPDX-License-Identifier: MIT
#pragma once

// A lock screen that has another program draw its background hands that
// program a Wayland connection of its own (WAYLAND_SOCKET) and closes it at
// unlock; the toolkit then ends the process at once, with 1 and a warning.
// So the drawing goes on in a child process, and this one ends with 0 when
// the connection was closed from the other end, with the child's code else.
//
// The termination signals are held back across the fork: the parent passes
// them on to the child once it can, the child catches them from
// catchTerminationSignals() on, and neither dies of one that came between.
//
// Called before the application object exists. Returns -1 in the process
// that is to draw (also where no connection was handed over); otherwise the
// code to end this one with.
int superviseHandedConnection();
