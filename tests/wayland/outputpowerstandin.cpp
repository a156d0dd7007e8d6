// SPDX-License-Identifier: MIT
// A stand-in for the compositor's word on output power, for compositors
// that cannot power a headless output off (sway 1.7 fails the commit): every
// output is off while the file that CORVALE_OUTPUT_POWER_FILE names holds
// "off", and on otherwise. It looks at the file as often as a repaint.
#include "outputpower_wayland.h"

#include "repaintperiod.h"

#include <QFile>
#include <QHash>
#include <QTimer>

static QHash<OutputPower *, QTimer *> s_looks;

OutputPower::OutputPower(wl_display *, wl_event_queue *, wl_output *, Report report)
    : m_report(std::move(report))
{
    auto *look = new QTimer;
    s_looks.insert(this, look);
    QObject::connect(look, &QTimer::timeout, [this] {
        QFile file(qEnvironmentVariable("CORVALE_OUTPUT_POWER_FILE"));
        const bool off = file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "off";
        m_report(!off);
    });
    look->start(kRepaintMs);
}

OutputPower::~OutputPower()
{
    delete s_looks.take(this);
}
