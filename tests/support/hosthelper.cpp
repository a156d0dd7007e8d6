// SPDX-License-Identifier: MIT
#include "hosthelper.h"

#include <csignal>

HostHelper::HostHelper(const QRect &geometry, Start start)
    : m_geometry(geometry)
{
    QStringList arguments{QString::number(geometry.x()), QString::number(geometry.y()),
                          QString::number(geometry.width()), QString::number(geometry.height())};
    if (start == CreateLater)
        arguments << QStringLiteral("later");
    else if (start == CreateInputOnly)
        arguments << QStringLiteral("inputonly");
    m_run.reset(new ProgramRun(QStringLiteral(CORVALE_HOST_HELPER), arguments));
    m_window = m_run->takeLine({}, kHelperMs).toUInt();
}

HostHelper::~HostHelper() = default;

bool HostHelper::command(const QByteArray &line)
{
    m_run->write(line + '\n');
    return m_run->takeLine({}, kHelperMs) == "ok";
}

bool HostHelper::create()
{
    return command("create");
}

bool HostHelper::resize(const QSize &size)
{
    return command("resize " + QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height()));
}

bool HostHelper::destroy()
{
    return command("destroy");
}

bool HostHelper::kill()
{
    return m_run->sendSignal(SIGKILL) && m_run->waitForEnd(kHelperMs);
}

bool HostHelper::close()
{
    m_run->closeInput();
    return m_run->waitForEnd(kHelperMs);
}
