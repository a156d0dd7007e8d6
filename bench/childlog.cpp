// SPDX-License-Identifier: MIT
#include "childlog.h"

#include "monotonicclock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

// Collects a child's standard error from a non-blocking pipe as time-stamped lines. The write end
// is handed to the child and then closed here with closeWriteEnd, or end of file would never come;
// read is then called repeatedly until it sees that end.
ChildLog::ChildLog()
{
    int fds[2];
    // Close-on-exec: the child gets its end only as its standard error.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readFd = fds[0];
    m_writeFd = fds[1];
    m_open = true;
}

ChildLog::~ChildLog()
{
    closeWriteEnd();
    if (m_readFd >= 0)
        close(m_readFd);
}

void ChildLog::closeWriteEnd()
{
    if (m_writeFd >= 0)
        close(m_writeFd);
    m_writeFd = -1;
}

void ChildLog::read()
{
    if (!m_open)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_readFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN only means that nothing waits now; end of file or another error closes the log.
        if (n == 0 || (n < 0 && errno != EAGAIN)) {
            m_open = false;
            break;
        }
        if (n < 0)
            break;
        m_partial.append(buffer, int(n));
    }
    const qint64 now = monotonicNs();
    int newline;
    while ((newline = m_partial.indexOf('\n')) >= 0) {
        m_lines.push_back({now, m_partial.left(newline)});
        m_partial.remove(0, newline + 1);
    }
    // A last line without a newline still counts.
    if (!m_open && !m_partial.isEmpty()) {
        m_lines.push_back({now, m_partial});
        m_partial.clear();
    }
}
