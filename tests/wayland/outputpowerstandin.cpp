// SPDX-License-Identifier: MIT
// A stand-in for the compositor's reports of output power, for compositors
// that cannot power a headless output off (sway 1.7 fails the commit): every
// output is off while the file that CORVALE_OUTPUT_POWER_FILE names holds
// "off", and on otherwise. It reads the file when it or its folder changes:
// a poll would add to the CPU the tests measure while the outputs are off.
#include "outputpower_wayland.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QTimer>

static QHash<OutputPower *, QFileSystemWatcher *> s_watchers;

OutputPower::OutputPower(wl_display *, wl_event_queue *, wl_output *, Report report)
    : m_report(std::move(report))
{
    const QString path = QFileInfo(qEnvironmentVariable("CORVALE_OUTPUT_POWER_FILE")).absoluteFilePath();
    auto *watcher = new QFileSystemWatcher({QFileInfo(path).absolutePath()});
    s_watchers.insert(this, watcher);
    const auto read = [this, watcher, path] {
        // Watched before it is read: a write after the read is not missed.
        if (QFile::exists(path) && !watcher->files().contains(path))
            watcher->addPath(path);
        QFile file(path);
        const bool off = file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "off";
        m_report(!off);
    };
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, read);
    QObject::connect(watcher, &QFileSystemWatcher::fileChanged, read);
    QTimer::singleShot(0, watcher, read);
}

OutputPower::~OutputPower()
{
    delete s_watchers.take(this);
}
