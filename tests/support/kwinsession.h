// SPDX-License-Identifier: MIT
#pragma once

#include "kwinfakeinput.h"
#include "privatedbus.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// KDE Plasma's compositor, KWin, headless (its virtual backend) with
// outputs of one size side by side (Virtual-0, Virtual-1, ...), in a
// runtime folder and on a D-Bus session bus of its own; clients reach it by
// the full path of its socket. Input goes in through its fake-input
// protocol, pictures come out through its screenshot interface, both opened
// to the tests by KWin's variables. Its installed program carries a file
// capability that a container refuses, so a plain copy of it runs.
class KWinSession
{
public:
    KWinSession(QSize outputSize, int outputCount);
    ~KWinSession(); // ends KWin, and so every client still connected

    KWinSession(const KWinSession &) = delete;
    KWinSession &operator=(const KWinSession &) = delete;

    bool isReady() const { return m_failure.isEmpty(); }
    QString failure() const { return m_failure; }

    // For a program started in the session: WAYLAND_DISPLAY names the
    // socket, the session bus is KWin's, DISPLAY and any toolkit platform
    // choice are gone.
    QProcessEnvironment clientEnvironment() const;

    QStringList outputNames() const { return m_outputNames; }
    // Where an output is in the compositor's coordinates, as it started.
    QRect outputGeometry(const QString &output) const;

    // One output's picture, with the pointer drawn where asked.
    QImage screenshot(const QString &output, bool withPointer, QString *failure);
    // A key pressed and released: the space bar.
    bool pressKey(QString *failure);
    // The pointer to a place on an output, in that output's pixels.
    bool movePointerTo(const QString &output, QPoint position, QString *failure);
    bool clickAt(const QString &output, QPoint position, QString *failure);
    // An output taken away or brought back (kscreen-doctor).
    bool setOutputEnabled(const QString &output, bool enabled, QString *failure);
    // Whether KWin has the output enabled now.
    bool isOutputEnabled(const QString &output);

    // Runs a client tool in the session to its end.
    bool runTool(const QString &program, const QStringList &arguments, QString *failure, QByteArray *output = nullptr);

private:
    bool start(int outputCount);

    QSize m_outputSize;
    QTemporaryDir m_folder;
    QString m_compositorRuntime;
    QString m_clientRuntime;
    QString m_waylandSocket;
    QStringList m_outputNames;
    std::unique_ptr<PrivateDBus> m_bus;
    QProcess m_kwin;
    KWinFakeInput m_input;
    QString m_failure;
};
