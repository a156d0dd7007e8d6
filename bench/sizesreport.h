// SPDX-License-Identifier: MIT
#pragma once

#include "benchrun.h"
#include "sizeannouncements.h"

#include <QString>

#include <cstdio>
#include <vector>

// One run of a program at one screen size, with what it said about its
// render size.
struct SizedRun
{
    int round = 0;
    RunResult result;
    SizeAnnouncements announcements;
    double wallS = 0; // spawn to end
};

// The runs of one program at one screen size.
struct ProgramRuns
{
    QString name;
    bool pinnedFull = false; // full size by its setting: says nothing about its size
    std::vector<SizedRun> runs;
};

// Frames per second over the held window: intervals between the frames in
// it, so a window of three frames gives as much as one of three hundred.
double framesPerSecond(const RunResult &result);

// The header lines of the two Markdown tables the rows below belong to.
void printFiguresHeader(std::FILE *out);
void printTargetsHeader(std::FILE *out);

// Every figure of one program at one screen size.
void printFiguresRow(std::FILE *out, const QString &screen, const ProgramRuns &program, int views);

// The adaptive terrain against the one-colour program, round by round.
void printTargetsRow(std::FILE *out, const QString &screen, const ProgramRuns &adaptive, const ProgramRuns &flat);

// One line on a run, for the log: its figures and its render sizes over time.
QString runSummary(const SizedRun &run);
