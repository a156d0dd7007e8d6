// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTemporaryDir>

// The Debian package of what is built, made by cpack on first use and
// unpacked, for the tests that look at it.
class DebianPackage
{
public:
    // The package file; empty when cpack failed (see error()).
    QString path();
    QString error() const { return m_error; }
    // One control field.
    QString field(const char *name);
    // Where a path under the package's /usr lies unpacked.
    QString unpackedPath(const QString &relative) const
    {
        return m_folder.filePath(QStringLiteral("unpacked/usr/")) + relative;
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
    QString m_error;
};
