// SPDX-License-Identifier: MIT
#include "scratchinstall.h"

#include <QProcess>

CommandResult runCommand(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                         int timeoutMs)
{
    CommandResult result;
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.standardError = process.errorString().toLocal8Bit();
        return result;
    }
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

ScratchInstall::ScratchInstall(const QString &prefix, const QString &destDir)
    : m_prefix(prefix)
    , m_destDir(destDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (destDir.isEmpty())
        environment.remove(QStringLiteral("DESTDIR"));
    else
        environment.insert(QStringLiteral("DESTDIR"), destDir);
    m_result =
        runCommand(QStringLiteral(CORVALE_CMAKE),
                   {QStringLiteral("--install"), QStringLiteral(CORVALE_BUILD_DIR), QStringLiteral("--prefix"), prefix},
                   environment);
}

QString ScratchInstall::log() const
{
    return QString::fromLocal8Bit(m_result.standardOutput + m_result.standardError);
}

QString ScratchInstall::pathOf(const QString &relative) const
{
    return m_destDir + installedPath(relative);
}

QString ScratchInstall::installedPath(const QString &relative) const
{
    return m_prefix + QLatin1Char('/') + relative;
}
