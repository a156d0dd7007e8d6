// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

typedef struct _XDisplay Display;

// An X server of the test's own, started with whatever the test needs to
// take away (an extension, a visual depth). While it lives, DISPLAY points
// at it, so the real program and the X tools the test runs all use it; a
// connection is held open so that the server never resets between programs.
class HardeningXvfb
{
public:
    HardeningXvfb(const QString &screen, const QStringList &extraArguments);
    ~HardeningXvfb();

    HardeningXvfb(const HardeningXvfb &) = delete;
    HardeningXvfb &operator=(const HardeningXvfb &) = delete;

    bool isReady() const { return m_display != nullptr; }
    QString failure() const { return m_failure; }
    Display *connection() const { return m_display; }

private:
    QProcess m_server;
    Display *m_display = nullptr;
    QByteArray m_previousDisplay;
    QString m_failure;
};
