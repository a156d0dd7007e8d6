// SPDX-License-Identifier: MIT
#include "debianpackage.h"

#include "packagingchecks.h"
#include "scratchinstall.h"

#include <QDir>

// Builds the package with cpack in a scratch folder and unpacks it there with dpkg-deb, once per
// object. path() does the work and field() goes through it, while unpackedPath() only joins names,
// so path() has to succeed before a file of the package can be read.
QString DebianPackage::path()
{
    // Either one being set means the work was already tried, so a failed build is not repeated for
    // the next test and its error stays.
    if (!m_path.isEmpty() || !m_error.isEmpty())
        return m_path;
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no scratch folder for the package");
        return QString();
    }
    const QString output = m_folder.filePath(QStringLiteral("package"));
    // The package of what is built. With Makefiles, cpack first builds all
    // that is out of date, while other tests run the programs; naming Ninja,
    // which has no such step, leaves that out and changes nothing else.
    const CommandResult cpack =
        runCommand(QStringLiteral(CORVALE_CPACK),
                   {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                    QStringLiteral(CORVALE_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-D"),
                    QStringLiteral("CPACK_CMAKE_GENERATOR=Ninja"), QStringLiteral("-B"), output},
                   QProcessEnvironment(), kPackageTimeoutMs);
    const QStringList packages = QDir(output).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // The exit code alone is not enough: first() below needs a file, and with several it would be
    // left open which one is tested.
    if (cpack.exitCode != 0 || packages.size() != 1) {
        m_error = QStringLiteral("cpack made %1 packages, ended with %2: %3")
                      .arg(packages.size())
                      .arg(cpack.exitCode)
                      .arg(QString::fromLocal8Bit(cpack.standardOutput + cpack.standardError));
        return QString();
    }
    const QString package = QDir(output).filePath(packages.first());
    const CommandResult extract =
        runCommand(QStringLiteral("dpkg-deb"),
                   {QStringLiteral("--extract"), package, m_folder.filePath(QStringLiteral("unpacked"))});
    if (extract.exitCode != 0) {
        m_error =
            QStringLiteral("dpkg-deb could not unpack the package: ") + QString::fromLocal8Bit(extract.standardError);
        return QString();
    }
    // Set last, so that a caller who tests for an empty path also learns of a failed extraction.
    m_path = package;
    return m_path;
}

QString DebianPackage::field(const char *name)
{
    return QString::fromUtf8(
               runCommand(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), path(), QLatin1String(name)})
                   .standardOutput)
        .trimmed();
}
