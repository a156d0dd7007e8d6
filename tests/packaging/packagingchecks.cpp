// SPDX-License-Identifier: MIT
#include "packagingchecks.h"

#include "scratchinstall.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// Holds the expected contents of an install and the helpers that read what was really installed.
// filesUnder() describes a folder in the same form and order as kInstalledFiles, so a test can
// compare the two lists whole. The text readers give an empty result when a file or tool fails, so
// a caller has to check for content. A new entry in the list must go in at its sorted place, with
// capitals first: Corvale.scr.6.gz stands before corvale.6.gz.
const QStringList kInstalledFiles = {
    QStringLiteral("bin/Corvale.scr 755"),
    QStringLiteral("bin/corvale-idle 755"),
    QStringLiteral("lib/systemd/user/corvale-idle.service 644"),
    QStringLiteral("libexec/xscreensaver/corvale 755"),
    QStringLiteral("libexec/xsecurelock/saver_corvale 755"),
    QStringLiteral("share/doc/corvale/changelog.gz 644"),
    QStringLiteral("share/doc/corvale/copyright 644"),
    QStringLiteral("share/man/man1/corvale-idle.1.gz 644"),
    QStringLiteral("share/man/man6/Corvale.scr.6.gz -> corvale.6.gz"),
    QStringLiteral("share/man/man6/corvale.6.gz 644"),
    QStringLiteral("share/xscreensaver/config/corvale.xml 644"),
};

const QStringList kHostScripts = {QStringLiteral("libexec/xscreensaver/corvale"),
                                  QStringLiteral("libexec/xsecurelock/saver_corvale")};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesUnder(const QString &root)
{
    QStringList files;
    // System also lets through links whose target is missing. Directories themselves are not
    // listed, so an empty one does not show.
    QDirIterator entries(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QByteArray path = QFile::encodeName(entries.next());
        const QString relative = QDir(root).relativeFilePath(QFile::decodeName(path));
        struct stat status;
        // lstat() looks at the link itself; stat() would follow it, and the branch for links would
        // not be reached.
        if (::lstat(path.constData(), &status) != 0) {
            files.append(relative + QStringLiteral(" vanished"));
        } else if (S_ISLNK(status.st_mode)) {
            char target[4096];
            // readlink() adds no terminating null, so its result bounds the string; the -1 of a
            // failure becomes an empty target.
            const ssize_t size = ::readlink(path.constData(), target, sizeof target);
            files.append(relative + QStringLiteral(" -> ")
                         + QString::fromLocal8Bit(target, int(qMax<ssize_t>(size, 0))));
        } else {
            // The mask drops the file type and keeps the set-id and sticky bits: 0100644 is
            // written as 644, 0104755 as 4755.
            files.append(relative + QLatin1Char(' ') + QString::number(status.st_mode & 07777, 8));
        }
    }
    files.sort();
    return files;
}

QStringList capturedAll(const QString &pattern, const QString &text)
{
    QStringList found;
    // With MultilineOption ^ and $ match at the ends of lines, which the callers' patterns rely
    // on.
    QRegularExpressionMatchIterator matches =
        QRegularExpression(pattern, QRegularExpression::MultilineOption).globalMatch(text);
    while (matches.hasNext())
        found.append(matches.next().captured(1));
    return found;
}

QString manEscaped(QString text)
{
    return text.replace(QLatin1Char('-'), QLatin1String("\\-"));
}

QString manSection(const QString &page, const QString &name)
{
    const QString heading = QStringLiteral(".SH ") + name + QLatin1Char('\n');
    const int start = page.indexOf(heading);
    if (start < 0)
        return QString();
    const int end = page.indexOf(QLatin1String("\n.SH "), start + heading.size());
    // The + 1 keeps the newline before the next heading, so the last line ends like the others: of
    // ".SH A\nx\n.SH B\n" section A is "x\n". The last section runs to the end of the page.
    return page.mid(start + heading.size(), end < 0 ? -1 : end - start - heading.size() + 1);
}

QString gunzipped(const QString &path)
{
    const CommandResult unpacked = runCommand(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    return unpacked.exitCode == 0 ? QString::fromUtf8(unpacked.standardOutput) : QString();
}

QString changelogField(const QString &text, const char *name)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("changelog")));
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return QString();
    // Closed first, so that the buffered text is in the file when the tool reads it.
    file.close();
    const CommandResult parsed =
        runCommand(QStringLiteral("dpkg-parsechangelog"),
                   {QStringLiteral("-l"), file.fileName(), QStringLiteral("-S"), QLatin1String(name)});
    return parsed.exitCode == 0 ? QString::fromUtf8(parsed.standardOutput).trimmed() : QString();
}
