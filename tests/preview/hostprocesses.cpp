// SPDX-License-Identifier: MIT
#include "hostprocesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

static QByteArray readProcFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ":4" and ":4.0" name the same display; hosts may add the screen number.
static QByteArray displayOf(const QByteArray &name)
{
    const int screen = name.lastIndexOf('.');
    return screen > name.lastIndexOf(':') ? name.left(screen) : name;
}

static bool runsOnDisplay(const QByteArray &environment, const QByteArray &display)
{
    for (const QByteArray &variable : environment.split('\0')) {
        if (variable.startsWith("DISPLAY="))
            return displayOf(variable.mid(8)) == display;
    }
    return false;
}

QList<qint64> processesOnThisDisplay(const QString &executable)
{
    const QString wanted = QFileInfo(executable).canonicalFilePath();
    const QByteArray display = displayOf(qgetenv("DISPLAY"));
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || hasEnded(pid))
            continue;
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() != wanted)
            continue;
        if (runsOnDisplay(readProcFile(pid, "environ"), display))
            found.append(pid);
    }
    return found;
}

QStringList argumentsOf(qint64 pid)
{
    QStringList words;
    for (const QByteArray &word : readProcFile(pid, "cmdline").split('\0'))
        words.append(QString::fromLocal8Bit(word));
    if (!words.isEmpty() && words.last().isEmpty())
        words.removeLast();
    return words;
}

bool hasEnded(qint64 pid)
{
    // "pid (name) state ...": the name may hold anything, the state follows its last ')'.
    const QByteArray stat = readProcFile(pid, "stat");
    const int nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0 || nameEnd + 2 >= stat.size())
        return true;
    const char state = stat.at(nameEnd + 2);
    return state == 'Z' || state == 'X';
}
