// SPDX-License-Identifier: MIT
// A stand-in for the compositor's reports of output power, for compositors
// that cannot power a headless output off (sway 1.7 fails the commit): every
// output is off while the file that CORVALE_OUTPUT_POWER_FILE names holds
// "off", and on otherwise. It reads the file as often as a repaint.
#include "outputpower_wayland.h"

#include "repaintperiod.h"

#include <QFile>
#include <QHash>
#include <QTimer>

static QHash<OutputPower *, QTimer *> s_polls;

OutputPower::OutputPower(wl_display *, wl_event_queue *, wl_output *, Report report)
    : m_report(std::move(report))
{
    auto *poll = new QTimer;
    s_polls.insert(this, poll);
    QObject::connect(poll, &QTimer::timeout, [this] {
        QFile file(qEnvironmentVariable("CORVALE_OUTPUT_POWER_FILE"));
        const bool off = file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "off";
        m_report(!off);
    });
    poll->start(kRepaintMs);
}

OutputPower::~OutputPower()
{
    delete s_polls.take(this);
}
