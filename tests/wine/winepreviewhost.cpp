// SPDX-License-Identifier: MIT
#include "winepreviewhost.h"

#include "offscreenpicture.h"
#include "previewpicture.h"
#include "waitfor.h"
#include "windowsprograms.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>

// Drives the preview host as a child process by lines of text: a command goes to its standard
// input, and the answer is picked from its output by how the line begins. The methods that expect
// an answer take it before they return, which keeps commands and answers in step. waitForWindow()
// has to succeed before handle() is of use to a preview. Separately, waitForPreviewLandscape()
// searches windows by size for the drawn picture.
QString windowsPathOf(const QString &path)
{
    return QStringLiteral("Z:") + QFileInfo(path).absoluteFilePath().replace(QLatin1Char('/'), QLatin1Char('\\'));
}

WinePreviewHost::WinePreviewHost(QSize clientSize, const QString &program)
{
    // The arguments go by position, so "-" holds the program's place when there is none: a 200 by
    // 150 host gets "-", "200", "150".
    m_run.reset(new ProgramRun(wineRunner(),
                               {windowsHelper(QStringLiteral("corvale-previewhost.exe")),
                                program.isEmpty() ? QStringLiteral("-") : windowsPathOf(program),
                                QString::number(clientSize.width()), QString::number(clientSize.height())}));
}

WinePreviewHost::~WinePreviewHost()
{
    // Asks the host to end and gives it up to kStopMs; m_run is destroyed only after this body, so
    // the process object is still there for both calls.
    m_run->write("exit\n");
    m_run->waitForEnd(kStopMs);
}

QString WinePreviewHost::describe()
{
    return m_run->describe()
        + QStringLiteral("; standard output: [%1]").arg(QString::fromLocal8Bit(m_run->standardOutput()));
}

bool WinePreviewHost::waitForWindow(QString *failure)
{
    // A missing line leaves the dpi at 0 and is not reported; only the window decides the result.
    m_dpi = m_run->takeLine({"dpi "}, kWineAnswerMs).mid(4).toInt();
    const QByteArray line = m_run->takeLine({"host "}, kWineAnswerMs);
    // "host 65552" gives 65552. With no line in time the conversion yields 0, which stands for no
    // window.
    m_handle = line.mid(5).toULongLong();
    if (m_handle == 0)
        *failure = QStringLiteral("the host reported no window; ") + describe();
    return m_handle != 0;
}

WinePreviewHost::Child WinePreviewHost::query()
{
    Child child;
    m_run->write("query\n");
    const QString line = QString::fromLocal8Bit(m_run->takeLine({"child ", "none"}, kWineAnswerMs));
    // Kept even when nothing is found, so that waitForPreviewChild() can quote the last answer.
    child.line = line;
    // Must match the helper's line from end to end; a changed field there reads as no child found.
    // Positions may be negative, sizes may not: "rect 0 0 200 150" fills captures 6 to 9 as x, y,
    // width and height.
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
    // The wait also ends early when the host has died, so its success alone proves nothing and the
    // child is checked again.
    if (waitFor(
            [&] {
                child = query();
                return (child.found && child.visible) || !m_run->isRunning();
            },
            kWineStartMs, kWinePollMs)
        && child.found && child.visible)
        return child;
    *failure = QStringLiteral("no visible preview window inside the host; last answer \"%1\"; the host: %2")
                   .arg(child.line, describe());
    return child;
}

bool WinePreviewHost::destroyWindow()
{
    m_run->write("destroy\n");
    return !m_run->takeLine({"destroyed"}, kWineAnswerMs).isEmpty();
}

bool WinePreviewHost::showCommand(const QByteArray &command)
{
    m_run->write(command + '\n');
    // A refused command is not told apart from a late answer: both give false after the wait.
    return m_run->takeLine({"ok"}, kWineAnswerMs) == "ok";
}

void WinePreviewHost::kill()
{
    m_run->sendSignal(SIGKILL);
    // Waits after the signal so that the caller goes on with the host gone, within kStopMs.
    m_run->waitForEnd(kStopMs);
}

int WinePreviewHost::waitForPreviewExit(int timeoutMs)
{
    const QByteArray line = m_run->takeLine({"preview-exit "}, timeoutMs);
    // "preview-exit 0" gives 0, so a preview that ended well differs from the -1 for no line in
    // time.
    return line.isEmpty() ? -1 : line.mid(13).toInt();
}

PreviewLandscape waitForPreviewLandscape(QSize client, const std::function<bool()> &stillRunning)
{
    PreviewLandscape found;
    waitFor(
        [&] {
            for (quint64 window : windowsOfSize(client)) {
                // Overwritten by each candidate, so after a failed wait the picture is the last
                // one read, while window stays 0.
                found.picture = grabRedirectedWindow(window);
                if (!found.picture.isNull() && PreviewPicture::fault(found.picture, kPreviewHostColour).isEmpty()) {
                    found.window = window;
                    return true;
                }
            }
            // Stops waiting once the preview has gone. The default function is empty and calling
            // it would throw, hence the test before the call.
            return stillRunning && !stillRunning();
        },
        kWineStartMs, kWinePollMs);
    return found;
}
