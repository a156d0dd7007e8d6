// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

// A child's standard error, read through a pipe while it runs: each line is
// stamped when it arrives, on the clock the frames are stamped with, so what
// the program says can be set against what it showed.
class ChildLog
{
public:
    struct Line
    {
        qint64 ns = 0;
        QByteArray text;
    };

    ChildLog();
    ~ChildLog();

    ChildLog(const ChildLog &) = delete;
    ChildLog &operator=(const ChildLog &) = delete;

    bool isValid() const { return m_readFd >= 0; }

    // The end the child writes to; closed here once it has been handed over,
    // so the pipe ends when the child does.
    int writeFd() const { return m_writeFd; }
    void closeWriteEnd();

    // -1 once the child's end has closed, so a poll skips it.
    int readFd() const { return m_open ? m_readFd : -1; }

    // Takes whatever has arrived; never blocks.
    void read();

    const std::vector<Line> &lines() const { return m_lines; }

private:
    int m_readFd = -1;
    int m_writeFd = -1;
    bool m_open = false;
    QByteArray m_partial;
    std::vector<Line> m_lines;
};
