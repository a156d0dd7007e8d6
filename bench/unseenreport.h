// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdio>
#include <vector>

// CPU and frames of a running program over one window of time.
struct Interval
{
    double cpuMs = 0;
    int frames = 0;
    double wallMs = 0;
};

// One run: seen, then unseen, then seen again.
struct UnseenRun
{
    Interval seen;
    Interval unseen;
    Interval seenAgain;
};

struct CaseRuns
{
    QString name;
    std::vector<UnseenRun> runs;
};

// The largest share of the seen CPU an unseen program may take.
constexpr double kUnseenCpuTarget = 0.1;

QString runSummary(const UnseenRun &run);
void printUnseenHeader(std::FILE *out);
void printUnseenRow(std::FILE *out, const CaseRuns &runs);
