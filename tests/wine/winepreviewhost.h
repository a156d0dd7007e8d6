// SPDX-License-Identifier: MIT
#pragma once

#include "programrun.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QScopedPointer>
#include <QSize>
#include <QStringList>

#include <functional>

// The stand-in for the Screen Saver settings page (corvale-previewhost.exe)
// under Wine, and what it tells about the preview inside its window.
class WinePreviewHost
{
public:
    // Starts the host with a window whose client area has this size. With a
    // program, the host starts it as "PROGRAM /p HWND"; without, the caller
    // starts the preview itself.
    WinePreviewHost(QSize clientSize, const QString &program = QString());
    ~WinePreviewHost();

    // Waits for the host's window; false (and the host's output) if none came.
    bool waitForWindow(QString *failure);
    quint64 handle() const { return m_handle; }
    // The display's dots per inch as the host sees them.
    int dpi() const { return m_dpi; }

    struct Child
    {
        bool found = false;
        quint64 window = 0;
        quint64 parent = 0;      // GetParent
        quint64 ancestor = 0;    // GetAncestor(GA_PARENT)
        bool childStyle = false; // WS_CHILD
        bool visible = false;
        QRect rect; // in the host's client coordinates
        QSize hostClient;
        QPoint hostOrigin; // the client area's top-left on the screen
        QString line;
    };
    // Asks the host about the preview's window, as Windows tells it.
    Child query();
    // Waits until the host finds a visible preview window inside it.
    Child waitForPreviewChild(QString *failure);

    // Destroys the host's window, the way the settings page closes.
    bool destroyWindow();
    // Hides, shows, minimises or restores the host's window ("hide",
    // "show", "minimise", "restore"); true once done.
    bool showCommand(const QByteArray &command);
    // Ends the host process at once, as a crash or a kill would.
    void kill();

    // The exit code of a preview the host started, once it has ended; -1 if
    // it had not ended within the time.
    int waitForPreviewExit(int timeoutMs);

    // How the host stands, with its output.
    QString describe();

private:
    QScopedPointer<ProgramRun> m_run;
    quint64 m_handle = 0;
    int m_dpi = 0;
};

// The host's magenta background, never in the landscape.
constexpr QRgb kPreviewHostColour = 0xffff00ff;

// Where Wine keeps the picture of a preview of the host's client size (see
// offscreenpicture.h): the window, once it holds the landscape and nothing
// of the host's background, and the last picture read there.
struct PreviewLandscape
{
    quint64 window = 0; // 0: none came
    QImage picture;
};
// Waits for it until the time is up or `stillRunning` says the preview
// has gone.
PreviewLandscape waitForPreviewLandscape(QSize client, const std::function<bool()> &stillRunning = {});

// A Linux path as Windows programs under Wine see it, on drive Z:.
QString windowsPathOf(const QString &path);
