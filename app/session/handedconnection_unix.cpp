// SPDX-License-Identifier: MIT
#include "handedconnection.h"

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

volatile pid_t s_child = 0;
QtMessageHandler s_previousHandler = nullptr;

// The lock screen may end us rather than close the connection: the child
// then ends the same way, with 0 after its own teardown.
void passSignalOn(int signal)
{
    const int savedErrno = errno;
    if (s_child > 0)
        ::kill(s_child, signal);
    errno = savedErrno;
}

// The end of the connection is the lock screen's way of saying goodbye.
void withoutConnectionEnd(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("The Wayland connection broke")))
        return;
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

int codeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

} // namespace

int superviseHandedConnection()
{
    bool isNumber = false;
    const int handed = qEnvironmentVariableIntValue("WAYLAND_SOCKET", &isNumber);
    if (!isNumber || handed < 0 || ::fcntl(handed, F_GETFD) == -1)
        return -1;

    // Our own look at the connection: it never reads, and once the child
    // has ended it shows only whether the other end closed first.
    const int watched = ::fcntl(handed, F_DUPFD_CLOEXEC, 3);
    if (watched == -1)
        return -1;
    const pid_t child = ::fork();
    if (child == -1) {
        ::close(watched);
        return -1; // drawn here, only without the quiet end
    }
    if (child == 0) {
        ::close(watched);
#ifdef __linux__
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
        s_previousHandler = qInstallMessageHandler(withoutConnectionEnd);
        return -1;
    }

    ::close(handed);
    s_child = child;
    struct sigaction action = {};
    action.sa_handler = passSignalOn;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);

    int status = 0;
    while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {}
    pollfd connection = {watched, 0, 0};
    const bool closedByPeer = ::poll(&connection, 1, 0) == 1 && (connection.revents & POLLHUP);
    ::close(watched);
    return closedByPeer ? 0 : codeOf(status);
}
