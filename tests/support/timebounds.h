// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// Every time bound of the tests, in milliseconds. The machine that runs them
// may be busy with other builds on two cores under Mesa's llvmpipe, so a
// bound that waits for something to happen is generous: only a hang should
// meet it. A bound that the program must keep is as tight as its own design
// allows.

// Waiting for the program and its helpers.
constexpr int kStartMs = 30000;         // ms, for a process to be running after it was started
constexpr int kStopMs = 10000;          // ms, for a process or server to end once killed or asked to
constexpr int kWindowMs = 60000;        // ms, start-up to the first shown window, shader build under llvmpipe
constexpr int kFramesMs = 30000;        // ms, for the few frames that prove the program has handled an input
constexpr int kPictureMs = 60000;       // ms, first frames of the landscape on the screen
constexpr int kPointerMs = 30000;       // ms, for a new window's pointer image to take effect
constexpr int kEndAfterInputMs = 60000; // ms, from the last input to the end of the program
constexpr int kCleanEndMs = 30000;      // ms, to the end once asked to end: only a hang fails on a busy machine
constexpr int kToolMs = 30000;          // ms, an X tool (xdotool, xscreensaver-command) to finish
constexpr int kHelperMs = 30000;        // ms, a stand-in host to start or answer
constexpr int kXServerStartMs = 60000;  // ms, Xvfb or Xephyr to take connections on a busy machine
constexpr int kOvertimeMs = 5000;       // ms, waited past a bound so that a slow end is measured, not just refused
constexpr int kInProcessMs = 30000;     // ms, a window of the test's own to show, close or draw with a new context
constexpr int kStillToolMs = 120000;    // ms, the still tool's run: a busy machine compiles the shader slowly
constexpr int kBuildMs = 900000;        // ms, configuring and building the program from nothing

// What the program must keep. A busy machine slows a program's tear-down as
// much as its start-up, so a bound on an end is a fixed part that the
// design allows plus a reference measured on the same machine in the same
// run: the program's own start-up, or a run of a program that differs only
// in what is under test. The fixed parts stay well below what a real fault
// costs: a second until the next host check, five seconds of host wait.
constexpr int kHostCheckMs = 1000;       // ms, between the preview's looks at its host: it ends at the next one
constexpr int kHostPollMs = 500;         // ms, between looks for a host that is not there yet
constexpr int kHostWaitMs = 5000;        // ms, the wait for a host: about five seconds, then the preview gives up
constexpr int kPromptEndMs = 2000;       // ms, the least bound on host gone to preview gone: about a second
constexpr int kSignalWakeMs = 500;       // ms, a signal to the loop's end: it wakes at once, the frame in hand finishes
constexpr int kNoWaitRoomMs = 1000;      // ms, noise in a run that must not wait: a fifth of the host wait
constexpr int kHostWaitLeastMs = 2000;   // ms, the least a preview waits for a slow host: load only lengthens it
constexpr int kEndLikeOneColourMs = 150; // ms, a large saver's end past the one-colour program's, machine idle
constexpr double kEndLikeOneColourFrames = 2.5; // the same in quarter-width terrain frames, about 60 ms there

// Under Wine every start also starts Wine, and its first start in a prefix takes a while.
constexpr int kWineStartMs = 120000;       // ms, Wine's start and the first llvmpipe frames
constexpr int kWineAnswerMs = 60000;       // ms, a Windows helper's answer under Wine
constexpr int kWineEndAfterHostMs = 30000; // ms, the preview looks for its host every second; Wine adds its own time
constexpr int kWineNoHostEndMs = 90000;    // ms, the five-second wait for a host, plus Wine's start

// How often a wait looks again; each look may start an X tool.
constexpr int kPollMs = 50;      // ms, between looks at the X server or a process
constexpr int kToolPollMs = 100; // ms, between looks that each run xdotool
constexpr int kWinePollMs = 250; // ms, between questions to a Windows helper under Wine

// Bound on a preview's end after its host went: the next host check, then a
// tear-down that takes less than this program's own start-up took on the
// same machine in the same run; never below kPromptEndMs.
inline int endAfterHostMs(qint64 startUpMs)
{
    return int(qMax<qint64>(kPromptEndMs, kHostCheckMs + startUpMs));
}

// Bound on the end after a termination signal, in any mode: the loop wakes
// at once and finishes the frame in hand; the tear-down is shorter than the
// start-up.
inline int signalEndMs(qint64 startUpMs)
{
    return int(kSignalWakeMs + startUpMs);
}

// Bound on the end after a termination signal to a preview that waits for
// its host, from its window made: the rest of its start-up and its
// tear-down, less than a preview's whole run timed before, and the wait's
// next look, which sees the signal.
inline int signalEndsHostWaitMs(qint64 previewRunMs)
{
    return int(kHostPollMs + 2 * previewRunMs);
}

// Bound on a run whose handle cannot name a window, start to end, against
// a preview's whole run timed just before: the same start-up and tear-down
// without the frames, with room for noise.
inline int noHostAtOnceMs(qint64 previewRunMs)
{
    return int(kNoWaitRoomMs + 2 * previewRunMs);
}

// Bound on a run that gives up on its host, start to end: the same and the
// whole wait.
inline int hostWaitGivesUpMs(qint64 previewRunMs)
{
    return kHostWaitMs + noHostAtOnceMs(previewRunMs);
}

// A view draws nothing while nobody can see it.
constexpr int kResumeMs = 1000;           // ms, picture seen again to the next frame on screen: within a second
constexpr int kDisplayPowerLookMs = 1000; // ms, between the program's looks at the display's power state
constexpr int kNoFramesMs = 1000;         // ms without a frame that show a view has stopped: many frames under load
constexpr int kStopDrawingMs = 30000;     // ms, picture hidden to the frames stopped: only a hang fails
constexpr int kDrawingSpanMs = 3000;      // ms, each span over which frames and CPU are counted, seen or not

// The idle companion, with a timeout of seconds instead of minutes.
constexpr int kIdleTimeoutS = 3;      // s, the companion's timeout: short, yet many input events long
constexpr int kNoIdleStartMs = 12000; // ms, watched for a saver that must not start: four timeouts
constexpr int kIdleTimerMs = 30000;   // ms, a timer of the companion's logic, in the test's process, to fire
