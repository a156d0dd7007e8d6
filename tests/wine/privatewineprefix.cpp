// SPDX-License-Identifier: MIT
#include "privatewineprefix.h"

#include "timebounds.h"
#include "windowsprograms.h"
#include "xtools.h"

#include <QDir>
#include <QRegularExpression>

PrivateWinePrefix::PrivateWinePrefix()
    : m_shared(qgetenv("WINEPREFIX"))
{
    if (m_shared.isEmpty() || !m_folder.isValid()) {
        m_failure = QStringLiteral("no shared Wine prefix (WINEPREFIX) or no temporary folder");
        return;
    }
    m_path = QDir(m_folder.path()).filePath(QStringLiteral("prefix"));
    // Links kept as links: the prefix's drives point into the Linux file system.
    const ToolResult copy = runTool(QStringLiteral("cp"), {"-a", QString::fromLocal8Bit(m_shared), m_path});
    if (copy.exitCode != 0) {
        m_failure = QStringLiteral("cannot copy the Wine prefix: ") + QString::fromLocal8Bit(copy.output);
        return;
    }
    qputenv("WINEPREFIX", m_path.toLocal8Bit());
    m_ready = true;
}

PrivateWinePrefix::~PrivateWinePrefix()
{
    if (m_ready) {
        runTool(QStringLiteral("wineserver"), {"-k"});
        runTool(QStringLiteral("wineserver"), {"-w"}, kWineStartMs);
        qputenv("WINEPREFIX", m_shared);
    }
}

QString PrivateWinePrefix::driveC() const
{
    return QDir(m_path).filePath(QStringLiteral("drive_c"));
}

namespace WineRegistry {

static ToolResult reg(const QStringList &arguments)
{
    return runTool(wineRunner(), QStringList{QStringLiteral("reg")} + arguments, kWineAnswerMs);
}

QStringList listing(const QString &key)
{
    const ToolResult query = reg({"query", key, "/s"});
    QStringList lines;
    if (query.exitCode != 0)
        return lines;
    for (const QString &line : QString::fromLocal8Bit(query.output).remove(QLatin1Char('\r')).split('\n')) {
        if (line.startsWith(QLatin1String("    ")))
            lines << line.trimmed();
    }
    return lines;
}

QString value(const QString &key, const QString &name)
{
    const ToolResult query = reg({"query", key, "/v", name});
    if (query.exitCode != 0)
        return {};
    const QRegularExpression line(QStringLiteral("^\\s+%1\\s+REG_\\w+\\s+(.*)$").arg(QRegularExpression::escape(name)),
                                  QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    return line.match(QString::fromLocal8Bit(query.output).remove(QLatin1Char('\r'))).captured(1).trimmed();
}

bool keyExists(const QString &key)
{
    return reg({"query", key}).exitCode == 0;
}

bool setString(const QString &key, const QString &name, const QString &data)
{
    return reg({"add", key, "/v", name, "/t", "REG_SZ", "/d", data, "/f"}).exitCode == 0;
}

bool setDword(const QString &key, const QString &name, int data)
{
    return reg({"add", key, "/v", name, "/t", "REG_DWORD", "/d", QString::number(data), "/f"}).exitCode == 0;
}

} // namespace WineRegistry
