// SPDX-License-Identifier: MIT
#pragma once

#include "benchrun.h"
#include "sizeannouncements.h"

#include <QString>
#include <QStringList>

#include <vector>

// One run of a program, with what it said about its render size.
struct VariantRun
{
    int round = 0;
    RunResult result;
    SizeAnnouncements announcements;
    double wallS = 0; // spawn to end
};

// The runs of one program, or of one program's variant, at one screen.
struct ProgramRuns
{
    QString name;
    bool pinnedFull = false; // full size by its setting: says nothing about its size
    std::vector<VariantRun> runs;
};

// Frames per second over the held window: intervals between the frames in
// it, so a window of three frames gives as much as one of three hundred.
double framesPerSecond(const RunResult &result);

// The saver against a baseline run beside it: its header, and the rows
// (startup, exit, pacing, cpu, memory) each with both programs and the ratio
// of every pair. With targets, every ratio has the same target and a result.
void printPairsHeader(bool targets);
void printPairsRows(const QString &label, const QStringList &rows, const ProgramRuns &subject,
                    const ProgramRuns &baseline, bool targets);

// The render sizes tables: every figure of one program at one screen, and
// the adaptive terrain against the one-colour program, round by round.
void printFiguresHeader();
void printFiguresRow(const QString &screen, const ProgramRuns &program, int views);
void printTargetsHeader();
void printTargetsRow(std::FILE *out, const QString &screen, const ProgramRuns &adaptive, const ProgramRuns &flat);

// One line on a run, for the log: its figures and its render sizes over time.
QString runSummary(const VariantRun &run);
