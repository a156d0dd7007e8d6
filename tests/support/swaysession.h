// SPDX-License-Identifier: MIT
#pragma once

#include "vncpointer.h"

#include <QImage>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A headless sway compositor of the test's own, with outputs of the given
// sizes side by side (HEADLESS-1, HEADLESS-2, ...). Sway refuses to run as
// root, so as root it runs as "nobody", in a runtime folder of its own;
// clients reach it by the full path of its socket. No Xwayland, no bar.
//
// Sway 1.7 can neither unplug nor disable a headless output. A session made
// inside another (`host`) has outputs that are windows there (WL-1, WL-2,
// ...), and closing one's window removes the output.
class SwaySession
{
public:
    explicit SwaySession(const QList<QSize> &outputs, SwaySession *host = nullptr);
    ~SwaySession(); // ends sway, and so every client still connected

    SwaySession(const SwaySession &) = delete;
    SwaySession &operator=(const SwaySession &) = delete;

    bool isReady() const { return m_failure.isEmpty(); }
    QString failure() const { return m_failure; }

    // For a program started in the session: WAYLAND_DISPLAY names the
    // socket, XDG_RUNTIME_DIR is the clients' own, DISPLAY and any toolkit
    // platform choice are gone.
    QProcessEnvironment clientEnvironment() const;

    // One sway command (`swaymsg`), or a query with `-t`.
    bool command(const QStringList &arguments, QString *failure, QByteArray *reply = nullptr);
    // The outputs sway has now, by name.
    QStringList outputNames();
    // An output made while the session runs; its name, empty on failure.
    QString addOutput(QSize size, QString *failure);
    // An output gone while the session runs, in a session inside another.
    bool removeOutput(const QString &name, QString *failure);

    // One output's picture (`grim`), with the pointer drawn where asked.
    QImage screenshot(const QString &output, bool withPointer, QString *failure);
    // A key pressed and released through the virtual-keyboard protocol.
    bool pressKey(QString *failure);
    // The pointer on `output` (through wayvnc, which also brings the seat a
    // keyboard); the session starts with it on the first output.
    VncPointer *pointer(const QString &output, QString *failure);

    // Runs a client tool in the session to its end.
    bool runTool(const QString &program, const QStringList &arguments, QString *failure, QByteArray *output = nullptr);

private:
    bool start(const QList<QSize> &outputs);

    SwaySession *m_host;
    QTemporaryDir m_folder;
    QString m_compositorRuntime;
    QString m_clientRuntime;
    QString m_waylandSocket;
    QString m_ipcSocket;
    QProcess m_sway;
    QProcess m_vnc;
    QString m_vncOutput;
    std::unique_ptr<VncPointer> m_pointer;
    QString m_failure;
};
