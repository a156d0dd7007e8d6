// SPDX-License-Identifier: MIT
#include "winepreviewhost.h"

#include "windowsprograms.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

constexpr int kAnswerMs = 60000;        // ms: Wine answers in a moment, unless the machine is busy
constexpr int kPreviewShowsMs = 120000; // ms: Wine and the first llvmpipe frames on a busy machine
constexpr int kPollMs = 250;            // ms between questions about the preview

QString windowsPathOf(const QString &path)
{
    return QStringLiteral("Z:") + QFileInfo(path).absoluteFilePath().replace(QLatin1Char('/'), QLatin1Char('\\'));
}

WinePreviewHost::WinePreviewHost(QSize clientSize, const QString &program)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(wineRunner(),
                    {windowsHelper(QStringLiteral("corvale-previewhost.exe")),
                     program.isEmpty() ? QStringLiteral("-") : windowsPathOf(program),
                     QString::number(clientSize.width()), QString::number(clientSize.height())});
    m_process.waitForStarted(kAnswerMs);
}

WinePreviewHost::~WinePreviewHost()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.write("exit\n");
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
}

void WinePreviewHost::readLines()
{
    m_output += m_process.readAllStandardOutput();
    int end;
    while ((end = m_output.indexOf('\n', m_consumed)) >= 0) {
        m_lines.append(QString::fromLocal8Bit(m_output.mid(m_consumed, end - m_consumed)).trimmed());
        m_consumed = end + 1;
    }
}

QString WinePreviewHost::waitForLine(const QStringList &prefixes, int timeoutMs)
{
    QString found;
    const bool seen = QTest::qWaitFor(
        [&] {
            readLines();
            for (int i = 0; i < m_lines.size(); ++i) {
                for (const QString &prefix : prefixes) {
                    if (m_lines.at(i).startsWith(prefix)) {
                        found = m_lines.takeAt(i);
                        return true;
                    }
                }
            }
            return false;
        },
        timeoutMs);
    return seen ? found : QString();
}

bool WinePreviewHost::waitForWindow(QString *failure)
{
    const QString line = waitForLine({QStringLiteral("host ")}, kAnswerMs);
    m_handle = line.mid(5).toULongLong();
    if (m_handle == 0)
        *failure = QStringLiteral("the host reported no window; its output: ") + output();
    return m_handle != 0;
}

WinePreviewHost::Child WinePreviewHost::query()
{
    Child child;
    m_process.write("query\n");
    const QString line = waitForLine({QStringLiteral("child "), QStringLiteral("none")}, kAnswerMs);
    child.line = line;
    const QRegularExpression pattern(QStringLiteral("^child (\\d+) parent (\\d+) ancestor (\\d+) child-style (\\d) "
                                                    "visible (\\d) rect (-?\\d+) (-?\\d+) (\\d+) (\\d+) "
                                                    "host (\\d+) (\\d+) screen (-?\\d+) (-?\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return child;
    child.found = true;
    child.window = match.captured(1).toULongLong();
    child.parent = match.captured(2).toULongLong();
    child.ancestor = match.captured(3).toULongLong();
    child.childStyle = match.captured(4) == QLatin1String("1");
    child.visible = match.captured(5) == QLatin1String("1");
    child.rect = QRect(match.captured(6).toInt(), match.captured(7).toInt(), match.captured(8).toInt(),
                       match.captured(9).toInt());
    child.hostClient = QSize(match.captured(10).toInt(), match.captured(11).toInt());
    child.hostOrigin = QPoint(match.captured(12).toInt(), match.captured(13).toInt());
    return child;
}

WinePreviewHost::Child WinePreviewHost::waitForPreviewChild(QString *failure)
{
    Child child;
    QDeadlineTimer deadline(kPreviewShowsMs);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        child = query();
        if (child.found && child.visible)
            return child;
        QTest::qWait(kPollMs);
    }
    *failure = QStringLiteral("no visible preview window inside the host; last answer \"%1\"; host output: %2")
                   .arg(child.line, output());
    return child;
}

bool WinePreviewHost::destroyWindow()
{
    m_process.write("destroy\n");
    return !waitForLine({QStringLiteral("destroyed")}, kAnswerMs).isEmpty();
}

void WinePreviewHost::kill()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}

int WinePreviewHost::waitForPreviewExit(int timeoutMs)
{
    const QString line = waitForLine({QStringLiteral("preview-exit ")}, timeoutMs);
    return line.isEmpty() ? -1 : line.mid(13).toInt();
}
