// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

// Starts the saver program and ends it. The companion starts one saver at a
// time; tests put a fake in its place to watch what the companion decides.
class SaverLauncher : public QObject
{
    Q_OBJECT

public:
    explicit SaverLauncher(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    ~SaverLauncher() override = default;

    virtual bool isRunning() const = 0;
    virtual void start() = 0;
    // Asks the running saver to end (SIGTERM; the saver ends with 0 on it).
    virtual void stop() = 0;

signals:
    // The saver ended, on input, on stop() or on its own; or it never started.
    void ended();
};

// The real saver: `PROGRAM /s` in a process of its own, its output passed
// on to the companion's, so that it lands in the same journal.
class ProcessSaverLauncher : public SaverLauncher
{
    Q_OBJECT

public:
    explicit ProcessSaverLauncher(const QString &program, QObject *parent = nullptr);
    ~ProcessSaverLauncher() override;

    bool isRunning() const override;
    void start() override;
    void stop() override;

private:
    void reportEnd(int exitCode, QProcess::ExitStatus status);

    QString m_program;
    QProcess m_process;
};
