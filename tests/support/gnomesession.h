// SPDX-License-Identifier: MIT
#pragma once

#include "compositorsetup.h"
#include "desktopsession.h"
#include "gnomeinput.h"
#include "privatedbus.h"

#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>

#include <memory>

// GNOME's compositor headless, with virtual monitors of the given sizes (all
// of one height) side by side (named here Meta-0, Meta-1, ...): GNOME Shell, or Mutter alone,
// in a runtime folder and on D-Bus buses of its own (GNOME Shell asks the
// system bus for logind, so it gets a private one too); clients reach it by
// the full path of its socket. GNOME Shell starts in its overview, which
// takes every key, so the session leaves it before it is ready. Input goes
// in through Mutter's remote desktop; pictures come out through GNOME
// Shell's screenshot interface, which answers only a caller that owns the
// screenshot tool's bus name, as this process does; which window has the
// focus, through its introspection, which answers a desktop portal's.
class GnomeSession : public DesktopSession
{
public:
    enum class Compositor { Shell, Mutter };

    explicit GnomeSession(const QList<QSize> &monitors, Compositor compositor = Compositor::Shell);
    ~GnomeSession() override; // ends the compositor, and so every client still connected

    QString failure() const override { return m_failure; }
    QStringList outputNames() const override { return m_outputNames; }
    QProcessEnvironment clientEnvironment() const override;
    // GNOME Shell only: Mutter alone has no screenshot interface.
    QImage screenshot(const QString &output, bool withPointer, QString *failure) override;
    bool pressKey(QString *failure) override;
    // Four moves, into the bottom-right corner of the last monitor and on,
    // so never a move in place. Monitors must be of one height. A move
    // towards the left edge near the top opens the overview (its hot
    // corner).
    bool movePointerTo(const QString &output, QPoint position, QString *failure) override;

    QRect outputGeometry(const QString &output) const;
    bool moveBy(QPoint delta, QString *failure);
    // A click where the pointer is: Mutter's remote desktop clicks at no
    // point of its own.
    bool click(QString *failure);
    // GNOME Shell only: the class of the window that holds the keyboard
    // focus, as the Shell's introspection says (empty where none does).
    QString focusedWindowClass(QString *failure);

private:
    bool start(Compositor compositor);
    bool leaveOverview();

    QList<QSize> m_monitors;
    CompositorFolders m_folders;
    QString m_waylandSocket;
    QStringList m_outputNames;
    std::unique_ptr<PrivateDBus> m_sessionBus;
    std::unique_ptr<PrivateDBus> m_systemBus;
    QProcess m_compositor;
    std::unique_ptr<GnomeInput> m_input;
    QString m_failure;
};
