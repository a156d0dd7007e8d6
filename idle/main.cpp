// SPDX-License-Identifier: MIT
#include "idleexitcodes.h"
#include "idleoptions.h"
#include "saverlauncher.h"
#include "savertrigger.h"
#include "session/sessioninhibitors.h"
#include "session/sessionlock.h"
#include "sources/idlesource.h"
#include "terminationsignals.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

// corvale-idle: waits for the session to be idle for the user's time, then
// starts the saver; see corvale-idle(1).
int main(int argc, char *argv[])
{
    // SIGTERM, SIGINT and SIGHUP (systemctl --user stop, Ctrl-C) end the
    // loop with 0, so that the companion ends its saver on the way out.
    catchTerminationSignals();
    QCoreApplication application(argc, argv);
    quitOnTerminationSignals();

    const IdleOptions options = parseIdleOptions(application.arguments(), application.applicationDirPath());
    if (options.helpShown)
        return 0;
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "corvale-idle: %s (see corvale-idle --help)\n", qPrintable(options.error));
        return kIdleExitUsage;
    }
    // A relative path is looked up from the current folder, not in PATH. isFile() is needed
    // besides isExecutable(), since a folder usually has its execute bit set too.
    const QFileInfo saver(options.saver);
    if (!saver.isFile() || !saver.isExecutable()) {
        std::fprintf(stderr, "corvale-idle: no saver program to run at %s\n", qPrintable(options.saver));
        return kIdleExitNoSaver;
    }

    // Filled only when no source is found; it then joins the reasons of the sources tried.
    QString why;
    std::unique_ptr<IdleSource> source = findIdleSource(options.timeoutMs, &why);
    if (!source) {
        std::fprintf(stderr, "corvale-idle: nothing tells when the session is idle: %s\n", qPrintable(why));
        return kIdleExitNoIdleSource;
    }

    // Locals are destroyed in reverse order, so the trigger is gone before the launcher, whose
    // destructor ends a running saver: nothing is left by then to start another.
    ProcessSaverLauncher launcher(options.saver);
    SaverTrigger trigger(&launcher, options.timeoutMs);
    SessionLock lock;
    SessionInhibitors inhibitors;
    QObject::connect(source.get(), &IdleSource::idle, &trigger, &SaverTrigger::sessionIdle);
    QObject::connect(source.get(), &IdleSource::active, &trigger, &SaverTrigger::sessionActive);
    QObject::connect(&lock, &SessionLock::lockedChanged, &trigger, &SaverTrigger::setLocked);
    QObject::connect(&inhibitors, &SessionInhibitors::inhibitedChanged, &trigger, &SaverTrigger::setInhibited);
    // SessionLock reads its state in its constructor, before anything is connected, so a session
    // locked already must be handed over here. The inhibitors need no such line: their first
    // answer comes through the event loop, after the connections above.
    trigger.setLocked(lock.isLocked());
    // exit() makes exec() below return this code, so main still unwinds and the launcher ends its
    // saver.
    QObject::connect(source.get(), &IdleSource::lost, &application, [](const QString &lostWhy) {
        std::fprintf(stderr, "corvale-idle: %s\n", qPrintable(lostWhy));
        QCoreApplication::exit(kIdleExitSourceLost);
    });

    QStringList watched = lock.sources();
    if (inhibitors.isWatching())
        watched << QStringLiteral("org.gnome.SessionManager's inhibitors");
    // The timeout is printed in minutes again, with four significant digits: 90000 ms shows as
    // 1.5.
    std::fprintf(stderr, "corvale-idle: starts %s /s after %.4g min idle, from %s%s%s\n", qPrintable(options.saver),
                 options.timeoutMs / 60000.0, qPrintable(source->name()), watched.isEmpty() ? "" : "; also watching ",
                 qPrintable(watched.join(QStringLiteral(", "))));
    return application.exec();
}
