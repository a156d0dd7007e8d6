// SPDX-License-Identifier: MIT
#pragma once

#include "compositorsetup.h"
#include "desktopsession.h"
#include "kwinfakeinput.h"
#include "privatedbus.h"

#include <QProcess>
#include <QRect>
#include <QSize>

#include <memory>

// KDE Plasma's compositor, KWin, headless (its virtual backend) with
// outputs of one size side by side (Virtual-0, Virtual-1, ...), in a
// runtime folder and on a D-Bus session bus of its own; clients reach it by
// the full path of its socket. Input goes in through its fake-input
// protocol, pictures come out through its screenshot interface, both opened
// to the tests by KWin's variables. Its installed program carries a file
// capability that a container refuses, so a plain copy of it runs.
class KWinSession : public DesktopSession
{
public:
    KWinSession(QSize outputSize, int outputCount);
    ~KWinSession() override; // ends KWin, and so every client still connected

    QString failure() const override { return m_failure; }
    QStringList outputNames() const override { return m_outputNames; }
    QProcessEnvironment clientEnvironment() const override;
    QImage screenshot(const QString &output, bool withPointer, QString *failure) override;
    bool pressKey(QString *failure) override;
    bool movePointerTo(const QString &output, QPoint position, QString *failure) override;

    // Where an output is in the compositor's coordinates, as it started.
    QRect outputGeometry(const QString &output) const;
    // The pointer to a place on an output, in that output's pixels, and a
    // click there: KWin's fake input clicks at a point.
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
    CompositorFolders m_folders;
    QString m_waylandSocket;
    QStringList m_outputNames;
    std::unique_ptr<PrivateDBus> m_bus;
    QProcess m_kwin;
    KWinFakeInput m_input;
    QString m_failure;
};
