// SPDX-License-Identifier: MIT
#include "handedconnection.h"

#include "terminationhandler_unix.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <csignal>

namespace {

volatile sig_atomic_t s_child = 0; // the drawing child's pid, read by the handler
QtMessageHandler s_previousHandler = nullptr;

// The lock screen may end us rather than close the connection: the child
// then ends the same way, with 0 after its own teardown.
void forwardToChild(int signal)
{
    const int savedErrno = errno;
    if (s_child > 0)
        ::kill(pid_t(s_child), signal);
    errno = savedErrno;
}

// The end of the connection is the lock screen's way of saying goodbye.
void hideConnectionBrokenWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("The Wayland connection broke")))
        return;
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

// The child ends with its parent, as it would on a termination signal: the
// signal waits, held back, for the program's own handler.
void endWithParent(pid_t parent)
{
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    // The parent may have gone before the death signal was asked for.
    if (::getppid() != parent)
        ::raise(SIGTERM);
}

int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

} // namespace

int superviseHandedConnection()
{
    bool isNumber = false;
    const int handedSocket = qEnvironmentVariableIntValue("WAYLAND_SOCKET", &isNumber);
    if (!isNumber || handedSocket < 0 || ::fcntl(handedSocket, F_GETFD) == -1)
        return -1;

    // Our own look at the connection: it never reads, and once the child
    // has ended it shows only whether the other end closed first.
    const int watchedConnection = ::fcntl(handedSocket, F_DUPFD_CLOEXEC, 3);
    if (watchedConnection == -1)
        return -1;
    // A signal between the fork and either side's handler would end that
    // side by its default action: the lock screen would see a death by
    // signal. Held back, it waits for the handler. The child lets them
    // through in catchTerminationSignals().
    blockTerminationSignals();
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == -1) {
        ::close(watchedConnection);
        return -1; // drawn here, only without the quiet end
    }
    if (child == 0) {
        ::close(watchedConnection);
        endWithParent(parent);
        s_previousHandler = qInstallMessageHandler(hideConnectionBrokenWarning);
        return -1;
    }

    ::close(handedSocket);
    s_child = child;
    setTerminationHandler(forwardToChild);
    unblockTerminationSignals();

    int status = 0;
    while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {}
    s_child = 0;
    pollfd watch = {watchedConnection, 0, 0};
    const bool closedByPeer = ::poll(&watch, 1, 0) == 1 && (watch.revents & POLLHUP);
    ::close(watchedConnection);
    return closedByPeer ? 0 : exitCodeOf(status);
}
