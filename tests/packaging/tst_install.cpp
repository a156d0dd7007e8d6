// SPDX-License-Identifier: MIT
#include "scratchinstall.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

// ms: cpack installs, strips the program and runs dpkg-shlibdeps, on a busy machine.
constexpr int kPackageTimeoutMs = 240000;
constexpr int kWrongUse = 2; // the host scripts' exit code when they refuse to start

// Every file an install puts under its prefix, with its mode; a link with its target.
static const QStringList kInstalledFiles = {
    QStringLiteral("bin/Corvale.scr 755"),
    QStringLiteral("libexec/xscreensaver/corvale 755"),
    QStringLiteral("libexec/xsecurelock/saver_corvale 755"),
    QStringLiteral("share/doc/corvale/changelog.gz 644"),
    QStringLiteral("share/doc/corvale/copyright 644"),
    QStringLiteral("share/man/man6/Corvale.scr.6.gz -> corvale.6.gz"),
    QStringLiteral("share/man/man6/corvale.6.gz 644"),
    QStringLiteral("share/xscreensaver/config/corvale.xml 644"),
};

static const QStringList kHostScripts = {QStringLiteral("libexec/xscreensaver/corvale"),
                                         QStringLiteral("libexec/xsecurelock/saver_corvale")};

// The install as Debian's package and a system-wide install lay it out, and
// the same installed with a user's prefix.
class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installsExactlyTheHostFiles();
    void hostScriptsNameTheInstalledProgram_data();
    void hostScriptsNameTheInstalledProgram();
    void xscreensaverConfigTakesOnlyHyphenSwitches();
    void manPageDocumentsModesExitCodesAndHosts_data();
    void manPageDocumentsModesExitCodesAndHosts();
    void hostScriptsRefuseWithOneLine_data();
    void hostScriptsRefuseWithOneLine();
    void hostScriptsRunProgramByAbsolutePath_data();
    void hostScriptsRunProgramByAbsolutePath();
    void packageHoldsTheInstallAndItsDependencies();
    void packageNamesOneVersion_data();
    void packageNamesOneVersion();
    void packageCopyrightIsLicenseInDebianFormat();
    void packageChangelogNamesPackageAndMaintainer();
    void packageDocumentsCompressedReproducibly_data();
    void packageDocumentsCompressedReproducibly();
    void packageProgramIsHardened_data();
    void packageProgramIsHardened();
    void packagePassesLintian();
    void maintainerSettingReachesPackage_data();
    void maintainerSettingReachesPackage();

private:
    // The Debian package of what is built, made once for the tests that
    // look at it, and unpacked; empty when cpack failed (see m_packageError).
    QString package();
    QString packageField(const char *name);
    QString unpackedPath(const QString &relative)
    {
        return m_folder.filePath(QStringLiteral("unpacked/usr/")) + relative;
    }

    QTemporaryDir m_folder;
    QString m_package;
    QString m_packageError;
    QScopedPointer<ScratchInstall> m_system;
    QScopedPointer<ScratchInstall> m_user;
    QString m_programRecord; // what the stand-in program of the user's install writes
};

static QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "path mode" for a file, "path -> target" for a link, relative to root.
static QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator entries(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QByteArray path = QFile::encodeName(entries.next());
        const QString relative = QDir(root).relativeFilePath(QFile::decodeName(path));
        struct stat status;
        if (::lstat(path.constData(), &status) != 0) {
            files.append(relative + QStringLiteral(" vanished"));
        } else if (S_ISLNK(status.st_mode)) {
            char target[4096];
            const ssize_t size = ::readlink(path.constData(), target, sizeof target);
            files.append(relative + QStringLiteral(" -> ")
                         + QString::fromLocal8Bit(target, int(qMax<ssize_t>(size, 0))));
        } else {
            files.append(relative + QLatin1Char(' ') + QString::number(status.st_mode & 07777, 8));
        }
    }
    files.sort();
    return files;
}

// The first group of every match, in order.
static QStringList capturedAll(const QString &pattern, const QString &text)
{
    QStringList found;
    QRegularExpressionMatchIterator matches =
        QRegularExpression(pattern, QRegularExpression::MultilineOption).globalMatch(text);
    while (matches.hasNext())
        found.append(matches.next().captured(1));
    return found;
}

static QString manEscaped(QString text)
{
    return text.replace(QLatin1Char('-'), QLatin1String("\\-"));
}

// The man page's text between ".SH name" and the next section.
static QString manSection(const QString &page, const QString &name)
{
    const QString heading = QStringLiteral(".SH ") + name + QLatin1Char('\n');
    const int start = page.indexOf(heading);
    if (start < 0)
        return QString();
    const int end = page.indexOf(QLatin1String("\n.SH "), start + heading.size());
    return page.mid(start + heading.size(), end < 0 ? -1 : end - start - heading.size() + 1);
}

// The text of a gzip file, decompressed.
static QString gunzipped(const QString &path)
{
    const CommandResult unpacked = runCommand(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    return unpacked.exitCode == 0 ? QString::fromUtf8(unpacked.standardOutput) : QString();
}

// One field of a changelog as dpkg-parsechangelog reads it.
static QString changelogField(const QString &text, const char *name)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("changelog")));
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return QString();
    file.close();
    const CommandResult parsed =
        runCommand(QStringLiteral("dpkg-parsechangelog"),
                   {QStringLiteral("-l"), file.fileName(), QStringLiteral("-S"), QLatin1String(name)});
    return parsed.exitCode == 0 ? QString::fromUtf8(parsed.standardOutput).trimmed() : QString();
}

QString TestInstall::package()
{
    if (!m_package.isEmpty() || !m_packageError.isEmpty())
        return m_package;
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
    if (cpack.exitCode != 0 || packages.size() != 1) {
        m_packageError = QStringLiteral("cpack made %1 packages, ended with %2: %3")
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
        m_packageError =
            QStringLiteral("dpkg-deb could not unpack the package: ") + QString::fromLocal8Bit(extract.standardError);
        return QString();
    }
    m_package = package;
    return m_package;
}

QString TestInstall::packageField(const char *name)
{
    return QString::fromUtf8(
               runCommand(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_package, QLatin1String(name)})
                   .standardOutput)
        .trimmed();
}

void TestInstall::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_system.reset(new ScratchInstall(QStringLiteral("/usr"), m_folder.filePath(QStringLiteral("root"))));
    QVERIFY2(m_system->succeeded(), qPrintable(m_system->log()));
    m_user.reset(new ScratchInstall(m_folder.filePath(QStringLiteral("home/.local"))));
    QVERIFY2(m_user->succeeded(), qPrintable(m_user->log()));

    // The user's install gets a stand-in program that writes down how it was
    // started: its path, its process id and its arguments, one a line.
    m_programRecord = m_folder.filePath(QStringLiteral("program-record"));
    QFile standIn(m_user->pathOf(QStringLiteral("bin/Corvale.scr")));
    QVERIFY(standIn.remove());
    QVERIFY(standIn.open(QIODevice::WriteOnly));
    standIn.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$$\" \"$@\" > '" + QFile::encodeName(m_programRecord) + "'\n");
    standIn.close();
    QVERIFY(standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestInstall::installsExactlyTheHostFiles()
{
    QCOMPARE(filesUnder(m_system->pathOf(QString())), kInstalledFiles);
    const QStringList rootEntries = QDir(m_folder.filePath(QStringLiteral("root")))
                                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(rootEntries, QStringList{QStringLiteral("usr")});
}

void TestInstall::hostScriptsNameTheInstalledProgram_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("script");
    for (const QString &script : kHostScripts) {
        QTest::addRow("system-wide %s", qPrintable(QFileInfo(script).fileName())) << true << script;
        QTest::addRow("user prefix %s", qPrintable(QFileInfo(script).fileName())) << false << script;
    }
}

void TestInstall::hostScriptsNameTheInstalledProgram()
{
    QFETCH(bool, system);
    QFETCH(QString, script);
    const ScratchInstall &install = system ? *m_system : *m_user;
    const QByteArray text = readFile(install.pathOf(script));
    const QByteArray assignment = "\nprogram='" + QFile::encodeName(install.installedPath("bin/Corvale.scr")) + "'\n";
    QVERIFY2(text.contains(assignment), text.constData());
    QVERIFY2(text.contains("\nexec \"$program\" /p \"$window\"\n"), text.constData());
}

void TestInstall::xscreensaverConfigTakesOnlyHyphenSwitches()
{
    QFile config(m_system->pathOf(QStringLiteral("share/xscreensaver/config/corvale.xml")));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&config);
    QString name;
    QStringList switches;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("screensaver"))
            name = xml.attributes().value(QLatin1String("name")).toString();
        else if (xml.name() == QLatin1String("command"))
            switches += xml.attributes().value(QLatin1String("arg")).toString().split(QLatin1Char(' '));
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // XScreenSaver's settings find the file by the display program's name, lower-cased.
    QCOMPARE(name, QStringLiteral("corvale"));
    QCOMPARE(switches, QStringList{QStringLiteral("--root")});

    // The line users add names the same program with the same switches.
    const QString line =
        QString::fromUtf8(readFile(QStringLiteral(CORVALE_SOURCE_DIR "/packaging/linux/xscreensaver/program-line")));
    const QRegularExpressionMatch entry =
        QRegularExpression(QStringLiteral("^\\s*\"Corvale\"\\s+(\\S+)((?:\\s+-\\S+)*)\\s+\\\\n\\\\\\n$")).match(line);
    QVERIFY2(entry.hasMatch(), qPrintable(QStringLiteral("an unexpected program line: ") + line));
    QCOMPARE(entry.captured(1), QStringLiteral("corvale"));
    QCOMPARE(entry.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts), switches);
}

void TestInstall::manPageDocumentsModesExitCodesAndHosts_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("programLine");
    QTest::newRow("system-wide") << true << QStringLiteral("corvale \\-\\-root");
    QTest::newRow("user prefix") << false
                                 << manEscaped(m_user->installedPath(QStringLiteral("libexec/xscreensaver/corvale")))
            + QStringLiteral(" \\-\\-root");
}

void TestInstall::manPageDocumentsModesExitCodesAndHosts()
{
    QFETCH(bool, system);
    QFETCH(QString, programLine);
    const ScratchInstall &install = system ? *m_system : *m_user;
    const QString pagePath = install.pathOf(QStringLiteral("share/man/man6/corvale.6.gz"));
    const CommandResult unpacked = runCommand(QStringLiteral("gzip"), {QStringLiteral("-dc"), pagePath});
    QCOMPARE(unpacked.exitCode, 0);
    const QString page = QString::fromUtf8(unpacked.standardOutput);

    const QStringList sections = {"NAME",        "SYNOPSIS", "DESCRIPTION",       "OPTIONS", "EXIT STATUS",
                                  "ENVIRONMENT", "FILES",    "SCREENSAVER HOSTS", "SEE ALSO"};
    QCOMPARE(capturedAll(QStringLiteral("^\\.SH (.+)$"), page), sections);
    QVERIFY(page.startsWith(QLatin1String(".\\\" SPDX-License-Identifier: MIT\n.TH CORVALE 6 ")));

    const QString options = manSection(page, QStringLiteral("OPTIONS"));
    for (const char *mode : {".B /s\n", ".BI /p \" HANDLE\"\n", ".BR /c "})
        QVERIFY2(options.contains(QLatin1String(mode)), mode);

    // Exactly the codes the program and the host scripts end with.
    const QString codes = QString::fromUtf8(readFile(QStringLiteral(CORVALE_SOURCE_DIR "/app/exitcodes.h")));
    QStringList expected = capturedAll(QStringLiteral("=\\s*(\\d+)\\s*,"), codes);
    QVERIFY2(!expected.isEmpty(), "no exit codes found in app/exitcodes.h");
    expected.prepend(QStringLiteral("0"));
    const QStringList documented =
        capturedAll(QStringLiteral("^\\.TP\\n\\.B (\\d+)$"), manSection(page, QStringLiteral("EXIT STATUS")));
    auto numerically = [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); };
    std::sort(expected.begin(), expected.end(), numerically);
    QCOMPARE(documented.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));

    const QString files = manSection(page, QStringLiteral("FILES"));
    for (const QString &file : {QStringLiteral("bin/Corvale.scr"), kHostScripts.at(0), kHostScripts.at(1),
                                QStringLiteral("share/xscreensaver/config/corvale.xml")})
        QVERIFY2(files.contains(QStringLiteral(".I ") + manEscaped(install.installedPath(file)) + QLatin1Char('\n')),
                 qPrintable(file));

    const QString hosts = manSection(page, QStringLiteral("SCREENSAVER HOSTS"));
    QVERIFY2(hosts.contains(QStringLiteral("  \"Corvale\"  ") + programLine + QStringLiteral("  \\en\\e\n")),
             qPrintable(hosts));
    QVERIFY2(hosts.contains(QStringLiteral("XSECURELOCK_SAVER=") + manEscaped(install.installedPath(kHostScripts.at(1)))
                            + QStringLiteral(" xsecurelock\n")),
             qPrintable(hosts));

    // groff formats it without a warning, but for lines that a long path
    // leaves too short to adjust.
    const CommandResult formatted =
        runCommand(QStringLiteral("sh"),
                   {QStringLiteral("-c"), QStringLiteral("gzip -dc \"$1\" | groff -man -Tutf8 -ww -Wbreak -z"),
                    QStringLiteral("sh"), pagePath});
    QCOMPARE(formatted.exitCode, 0);
    QCOMPARE(formatted.standardError, QByteArray());
}

void TestInstall::hostScriptsRefuseWithOneLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("windowSet");
    QTest::addColumn<QByteArray>("window");
    QTest::addColumn<QString>("message");

    const QString notSet = QStringLiteral("XSCREENSAVER_WINDOW is not set");
    const QString notAnId = QStringLiteral("XSCREENSAVER_WINDOW is not a window id");
    QTest::newRow("missing") << QStringList() << false << QByteArray() << notSet;
    QTest::newRow("empty") << QStringList() << true << QByteArray() << notSet;
    QTest::newRow("trailing letters") << QStringList() << true << QByteArray("12abc") << notAnId;
    QTest::newRow("a word") << QStringList() << true << QByteArray("window") << notAnId;
    QTest::newRow("negative") << QStringList() << true << QByteArray("-5") << notAnId;
    QTest::newRow("leading space") << QStringList() << true << QByteArray(" 42") << notAnId;
    QTest::newRow("two lines") << QStringList() << true << QByteArray("42\n43") << notAnId;
    QTest::newRow("exponent") << QStringList() << true << QByteArray("1e3") << notAnId;
    QTest::newRow("zero") << QStringList() << true << QByteArray("0") << notAnId;
    QTest::newRow("hexadecimal zero") << QStringList() << true << QByteArray("0x0") << notAnId;
    QTest::newRow("0x alone") << QStringList() << true << QByteArray("0x") << notAnId;
    QTest::newRow("not hexadecimal") << QStringList() << true << QByteArray("0x12g") << notAnId;
    QTest::newRow("over 32 bits") << QStringList() << true << QByteArray("4294967296") << notAnId;
    QTest::newRow("over 32 bits, hexadecimal") << QStringList() << true << QByteArray("0x100000000") << notAnId;
    QTest::newRow("command substitution") << QStringList() << true << QByteArray("$(touch MARKER)") << notAnId;
    QTest::newRow("backquotes") << QStringList() << true << QByteArray("`touch MARKER`") << notAnId;
    QTest::newRow("array index") << QStringList() << true << QByteArray("a[$(touch MARKER)]") << notAnId;
    QTest::newRow("arithmetic") << QStringList() << true << QByteArray("1+1") << notAnId;
    QTest::newRow("unknown argument") << QStringList{QStringLiteral("--fps")} << true << QByteArray("42")
                                      << QStringLiteral("unknown argument");
    QTest::newRow("--window-id without an id")
        << QStringList{QStringLiteral("--root"), QStringLiteral("--window-id")} << true << QByteArray("42")
        << QStringLiteral("--window-id needs a window id");
    QTest::newRow("--window-id not an id")
        << QStringList{QStringLiteral("--window-id"), QStringLiteral("12abc")} << true << QByteArray("42")
        << QStringLiteral("--window-id is not a window id");
    QTest::newRow("--window-id empty") << QStringList{QStringLiteral("-window-id"), QString()} << true
                                       << QByteArray("42") << QStringLiteral("-window-id is not a window id");
}

void TestInstall::hostScriptsRefuseWithOneLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, windowSet);
    QFETCH(QByteArray, window);
    QFETCH(QString, message);

    const QString marker = m_folder.filePath(QStringLiteral("marker"));
    window.replace("MARKER", QFile::encodeName(marker));
    for (const QString &script : kHostScripts) {
        QFile::remove(m_programRecord);
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        if (windowSet)
            environment.insert(QStringLiteral("XSCREENSAVER_WINDOW"), QString::fromLocal8Bit(window));
        const CommandResult run = runCommand(m_user->pathOf(script), arguments, environment, 60000);

        const QString name = QFileInfo(script).fileName();
        const QString error = QString::fromLocal8Bit(run.standardError);
        QVERIFY2(run.exitCode == kWrongUse,
                 qPrintable(QStringLiteral("%1 ended with %2: %3").arg(name).arg(run.exitCode).arg(error)));
        QVERIFY2(error.startsWith(name + QStringLiteral(": ")) && error.contains(message)
                     && error.indexOf(QLatin1Char('\n')) == error.size() - 1,
                 qPrintable(name + QStringLiteral(" said: ") + error));
        QVERIFY2(!QFile::exists(m_programRecord), qPrintable(name + QStringLiteral(" started the program")));
        QVERIFY2(!QFile::exists(marker), qPrintable(name + QStringLiteral(" ran a command from the window id")));
    }
}

void TestInstall::hostScriptsRunProgramByAbsolutePath_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("handle");

    QTest::newRow("XScreenSaver's hexadecimal")
        << QStringList{QStringLiteral("--root")} << QStringLiteral("0x1A00007") << QStringLiteral("27262983");
    QTest::newRow("xsecurelock's decimal") << QStringList() << QStringLiteral("27262983") << QStringLiteral("27262983");
    QTest::newRow("upper-case 0X") << QStringList() << QStringLiteral("0Xff") << QStringLiteral("255");
    QTest::newRow("leading zeros are not octal") << QStringList() << QStringLiteral("0010") << QStringLiteral("10");
    QTest::newRow("largest id") << QStringList() << QStringLiteral("4294967295") << QStringLiteral("4294967295");
    QTest::newRow("largest hexadecimal id")
        << QStringList() << QStringLiteral("0xffffffff") << QStringLiteral("4294967295");
    QTest::newRow("single-hyphen -root") << QStringList{QStringLiteral("-root")} << QStringLiteral("0x400008")
                                         << QStringLiteral("4194312");
    QTest::newRow("the settings' preview")
        << QStringList{QStringLiteral("--root"), QStringLiteral("--window-id"), QStringLiteral("0x200E72")}
        << QStringLiteral("0x200E72") << QStringLiteral("2100850");
    QTest::newRow("--window-id before XSCREENSAVER_WINDOW")
        << QStringList{QStringLiteral("-window-id"), QStringLiteral("77")} << QStringLiteral("0x400008")
        << QStringLiteral("77");
    QTest::newRow("--window-id alone") << QStringList{QStringLiteral("--window-id"), QStringLiteral("0x1e")}
                                       << QString() << QStringLiteral("30");
}

void TestInstall::hostScriptsRunProgramByAbsolutePath()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, window);
    QFETCH(QString, handle);

    for (const QString &script : kHostScripts) {
        QFile::remove(m_programRecord);
        // Nothing on PATH: the script must name the program itself.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), m_folder.filePath(QStringLiteral("nothing")));
        if (!window.isEmpty())
            environment.insert(QStringLiteral("XSCREENSAVER_WINDOW"), window);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(m_user->pathOf(script), arguments);
        QVERIFY2(process.waitForStarted(60000), qPrintable(process.errorString()));
        const qint64 pid = process.processId();
        QVERIFY2(process.waitForFinished(60000), qPrintable(script));
        const QString name = QFileInfo(script).fileName();
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 qPrintable(name + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError())));

        const QStringList record = QString::fromLocal8Bit(readFile(m_programRecord)).split(QLatin1Char('\n'));
        const QStringList expected = {m_user->installedPath(QStringLiteral("bin/Corvale.scr")), QString::number(pid),
                                      QStringLiteral("/p"), handle, QString()};
        // The same process id: the script hands its process over, so the
        // host's SIGTERM reaches the program.
        QCOMPARE(record, expected);
    }
}

void TestInstall::packageHoldsTheInstallAndItsDependencies()
{
    const QString package = this->package();
    QVERIFY2(!package.isEmpty(), qPrintable(m_packageError));

    // Its files: the install under /usr, owned by root, directories 755.
    const CommandResult contents = runCommand(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), package});
    QCOMPARE(contents.exitCode, 0);
    QStringList files;
    const QRegularExpression entry(
        QStringLiteral("^([-dl])(\\S{9}) (\\S+) +\\d+ \\S+ \\S+ \\./(\\S*)(?: -> (\\S+))?$"));
    for (const QString &line :
         QString::fromUtf8(contents.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = entry.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        QVERIFY2(match.captured(3) == QLatin1String("root/root"), qPrintable(line));
        const QChar type = match.captured(1).at(0);
        if (type == QLatin1Char('d')) {
            QVERIFY2(match.captured(2) == QLatin1String("rwxr-xr-x"), qPrintable(line));
            continue;
        }
        QString mode;
        for (int triple = 0; triple < 3; ++triple) {
            int value = 0;
            for (int bit = 0; bit < 3; ++bit)
                value = value * 2 + (match.captured(2).at(triple * 3 + bit) != QLatin1Char('-'));
            mode += QString::number(value);
        }
        QVERIFY2(match.captured(4).startsWith(QLatin1String("usr/")), qPrintable(line));
        const QString path = match.captured(4).mid(4);
        files.append(type == QLatin1Char('l') ? path + QStringLiteral(" -> ") + match.captured(5)
                                              : path + QLatin1Char(' ') + mode);
    }
    files.sort();
    QCOMPARE(files, kInstalledFiles);

    // Its scripts name the program where the package puts it.
    for (const QString &script : kHostScripts)
        QVERIFY2(readFile(unpackedPath(script)).contains("\nprogram='/usr/bin/Corvale.scr'\n"), qPrintable(script));

    // Its control fields, and the libraries the program links as dependencies.
    auto field = [this](const char *name) { return packageField(name); };
    const QString architecture =
        QString::fromUtf8(runCommand(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).standardOutput)
            .trimmed();
    QCOMPARE(field("Package"), QStringLiteral("corvale"));
    QCOMPARE(field("Architecture"), architecture);
    QCOMPARE(field("Section"), QStringLiteral("x11"));
    QCOMPARE(field("Suggests"), QStringLiteral("xscreensaver, xsecurelock"));
    QVERIFY(field("Description").startsWith(QLatin1String("endless flight over rock ridges, as a screensaver\n")));
    QVERIFY(!field("Maintainer").isEmpty());

    QStringList depends;
    QStringList alternativesOfQtGui;
    for (const QString &alternatives : field("Depends").split(QLatin1Char(','))) {
        depends.append(alternatives.trimmed().section(QLatin1Char(' '), 0, 0));
        if (alternatives.trimmed().startsWith(QLatin1String("libqt5gui5")))
            alternativesOfQtGui.append(alternatives.trimmed());
    }
    // Qt 5's GUI library built for OpenGL ES would satisfy the library's
    // symbols but not the views' compatibility profile.
    if (QT_VERSION_MAJOR == 5) {
        QVERIFY2(
            !alternativesOfQtGui.filter(QRegularExpression(QStringLiteral("^libqt5gui5 \\([^|]*\\)$"))).isEmpty(),
            qPrintable(QStringLiteral("the desktop Qt GUI library is not required on its own: ") + field("Depends")));
    }
    for (const char *library : {"^libc6$", "^libstdc\\+\\+6$", "^(libopengl0|libgl1)$", "^libxcb1$", "^libqt[56]core",
                                "^libqt[56]gui", "^libqt[56]widgets"}) {
        QVERIFY2(!depends.filter(QRegularExpression(QLatin1String(library))).isEmpty(),
                 qPrintable(QStringLiteral("%1 is not among the dependencies: %2").arg(library, depends.join(", "))));
    }
}

void TestInstall::packageNamesOneVersion_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("control field") << QStringLiteral("control");
    QTest::newRow("changelog") << QStringLiteral("changelog");
    QTest::newRow("man page") << QStringLiteral("man");
}

// The project's version, and nothing else, wherever the package names one.
void TestInstall::packageNamesOneVersion()
{
    QFETCH(QString, where);
    QVERIFY2(!package().isEmpty(), qPrintable(m_packageError));
    QString version;
    if (where == QLatin1String("control")) {
        version = packageField("Version");
    } else if (where == QLatin1String("changelog")) {
        version = changelogField(gunzipped(unpackedPath(QStringLiteral("share/doc/corvale/changelog.gz"))), "Version");
    } else {
        const QString page = gunzipped(unpackedPath(QStringLiteral("share/man/man6/corvale.6.gz")));
        const QStringList found = capturedAll(QStringLiteral("^\\.TH CORVALE 6 \"[^\"]*\" \"Corvale (\\S+)\""), page);
        QCOMPARE(found.size(), 1);
        version = found.first();
    }
    QCOMPARE(version, QStringLiteral(CORVALE_VERSION));
}

// Debian's machine-readable copyright file, stating the licence of LICENSE word for word.
void TestInstall::packageCopyrightIsLicenseInDebianFormat()
{
    QVERIFY2(!package().isEmpty(), qPrintable(m_packageError));
    const QString copyright = QString::fromUtf8(readFile(unpackedPath(QStringLiteral("share/doc/corvale/copyright"))));
    const QStringList paragraphs = copyright.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    QCOMPARE(paragraphs.size(), 3);
    QVERIFY2(paragraphs.at(0).startsWith(
                 QLatin1String("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")),
             qPrintable(paragraphs.at(0)));
    QVERIFY2(paragraphs.at(0).contains(QLatin1String("\nUpstream-Name: Corvale")), qPrintable(paragraphs.at(0)));

    const QRegularExpressionMatch files =
        QRegularExpression(QStringLiteral("^Files: \\*\nCopyright: ([^\n]+)\nLicense: (\\S+)\n?$"))
            .match(paragraphs.at(1));
    QVERIFY2(files.hasMatch(), qPrintable(paragraphs.at(1)));

    // The licence paragraph: the name, then the text as continuation lines.
    QStringList lines = paragraphs.at(2).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.takeFirst(), QStringLiteral("License: ") + files.captured(2));
    QString text;
    for (const QString &line : lines) {
        QVERIFY2(line.startsWith(QLatin1Char(' ')) && line.size() > 1, qPrintable(line));
        text += (line == QLatin1String(" .") ? QString() : line.mid(1)) + QLatin1Char('\n');
    }

    const QString license = QString::fromUtf8(readFile(QStringLiteral(CORVALE_SOURCE_DIR "/LICENSE")));
    const QString notice = QStringLiteral("\nCopyright (c) ") + files.captured(1) + QStringLiteral("\n\n");
    const int noticeAt = license.indexOf(notice);
    QVERIFY2(noticeAt > 0, qPrintable(QStringLiteral("LICENSE does not name ") + files.captured(1)));
    QCOMPARE(text, license.mid(noticeAt + notice.size()));
}

// A Debian changelog, of this package, signed by the package's maintainer.
void TestInstall::packageChangelogNamesPackageAndMaintainer()
{
    QVERIFY2(!package().isEmpty(), qPrintable(m_packageError));
    const QString changelog = gunzipped(unpackedPath(QStringLiteral("share/doc/corvale/changelog.gz")));
    QVERIFY(!changelog.isEmpty());
    QCOMPARE(changelogField(changelog, "Source"), QStringLiteral("corvale"));
    const QString maintainer = packageField("Maintainer");
    QVERIFY(!maintainer.isEmpty());
    QCOMPARE(changelogField(changelog, "Maintainer"), maintainer);
    QVERIFY(!changelogField(changelog, "Changes").isEmpty());
    QVERIFY(!changelogField(changelog, "Timestamp").isEmpty());
}

void TestInstall::packageDocumentsCompressedReproducibly_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("changelog") << QStringLiteral("share/doc/corvale/changelog.gz");
    QTest::newRow("man page") << QStringLiteral("share/man/man6/corvale.6.gz");
}

// gzip -9n: no file name, no time stamp, the best compression.
void TestInstall::packageDocumentsCompressedReproducibly()
{
    QFETCH(QString, path);
    QVERIFY2(!package().isEmpty(), qPrintable(m_packageError));
    const QByteArray data = readFile(unpackedPath(path));
    QVERIFY2(data.size() > 18, qPrintable(path));
    QCOMPARE(data.left(3), QByteArray("\x1f\x8b\x08", 3)); // gzip, deflate
    constexpr char kFileName = 0x08;
    QVERIFY2(!(data.at(3) & kFileName), "the file's name is stored");
    QCOMPARE(data.mid(4, 4), QByteArray(4, '\0')); // modification time
    constexpr char kBestCompression = 2;
    QCOMPARE(data.at(8), kBestCompression);
}

void TestInstall::packageProgramIsHardened_data()
{
    QTest::addColumn<QStringList>("readelf");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("fortified");

    QTest::newRow("position-independent")
        << QStringList{QStringLiteral("--file-header")} << QStringLiteral("^\\s*Type:\\s+DYN ") << false;
    QTest::newRow("PIE flag") << QStringList{QStringLiteral("--dynamic")}
                              << QStringLiteral("\\(FLAGS_1\\)\\s+Flags:.* PIE\\b") << false;
    QTest::newRow("read-only relocations") << QStringList{QStringLiteral("--program-headers"), QStringLiteral("--wide")}
                                           << QStringLiteral("^\\s*GNU_RELRO\\s") << false;
    QTest::newRow("bound at start") << QStringList{QStringLiteral("--dynamic")}
                                    << QStringLiteral("\\(FLAGS\\)\\s+BIND_NOW\\b") << false;
    QTest::newRow("stack protector") << QStringList{QStringLiteral("--dyn-syms"), QStringLiteral("--wide")}
                                     << QStringLiteral(" UND __stack_chk_fail\\b") << false;
    QTest::newRow("fortified calls") << QStringList{QStringLiteral("--dyn-syms"), QStringLiteral("--wide")}
                                     << QStringLiteral(" UND __(?!stack_chk_fail)\\w+_chk\\b") << true;
}

// Debian's hardening, as the packaged program carries it.
void TestInstall::packageProgramIsHardened()
{
    QFETCH(QStringList, readelf);
    QFETCH(QString, pattern);
    QFETCH(bool, fortified);
    if (fortified && CORVALE_SANITIZED)
        QSKIP("the sanitizers check what fortified calls would");
    QVERIFY2(!package().isEmpty(), qPrintable(m_packageError));
    const CommandResult read =
        runCommand(QStringLiteral("readelf"), readelf << unpackedPath(QStringLiteral("bin/Corvale.scr")));
    QVERIFY2(read.exitCode == 0, read.standardError.constData());
    const QString output = QString::fromUtf8(read.standardOutput);
    QVERIFY2(QRegularExpression(pattern, QRegularExpression::MultilineOption).match(output).hasMatch(),
             qPrintable(output.left(4000)));
}

// Debian's own checks find no error and nothing to warn about, nor a lack of hardening.
void TestInstall::packagePassesLintian()
{
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    if (lintian.isEmpty())
        QSKIP("lintian is not installed");
    const QString package = this->package();
    QVERIFY2(!package.isEmpty(), qPrintable(m_packageError));
    const CommandResult run = runCommand(
        lintian, {QStringLiteral("--pedantic"), QStringLiteral("--fail-on"), QStringLiteral("error,warning"), package},
        QProcessEnvironment(), kPackageTimeoutMs);
    const QString output = QString::fromUtf8(run.standardOutput);
    const QStringList faults = capturedAll(QStringLiteral("^([EW]: .*|[A-Z]: \\S+: hardening-.*)$"), output);
    QVERIFY2(faults.isEmpty(), qPrintable(output));
    QVERIFY2(run.exitCode == 0, qPrintable(output + QString::fromLocal8Bit(run.standardError)));
}

void TestInstall::maintainerSettingReachesPackage_data()
{
    QTest::addColumn<QString>("maintainer");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("name and address") << QStringLiteral("Jane Packager <jane@packager.example>") << true;
    QTest::newRow("name only") << QStringLiteral("The Corvale developers") << false;
    QTest::newRow("address only") << QStringLiteral("<jane@packager.example>") << false;
    QTest::newRow("address without brackets") << QStringLiteral("Jane jane@packager.example") << false;
    QTest::newRow("two maintainers") << QStringLiteral("Jane <jane@packager.example>, Joe <joe@packager.example>")
                                     << false;
    QTest::newRow("host without a domain") << QStringLiteral("Jane Packager <jane@localhost>") << false;
}

// The packager's setting becomes the package's Maintainer and the changelog's
// signature; anything lintian would not read as one contact is refused.
void TestInstall::maintainerSettingReachesPackage()
{
    QFETCH(QString, maintainer);
    QFETCH(bool, accepted);
    QTemporaryDir build;
    QVERIFY(build.isValid());
    const CommandResult configure =
        runCommand(QStringLiteral(CORVALE_CMAKE),
                   {QStringLiteral("-S"), QStringLiteral(CORVALE_SOURCE_DIR), QStringLiteral("-B"), build.path(),
                    QStringLiteral("-DBUILD_TESTING=OFF"), QStringLiteral("-DCORVALE_QT=%1").arg(QT_VERSION_MAJOR),
                    QStringLiteral("-DCORVALE_DEB_MAINTAINER=") + maintainer},
                   QProcessEnvironment(), kPackageTimeoutMs);
    const QString log = QString::fromLocal8Bit(configure.standardOutput + configure.standardError);
    if (!accepted) {
        QVERIFY2(configure.exitCode > 0, qPrintable(log));
        QVERIFY2(log.contains(QLatin1String("CORVALE_DEB_MAINTAINER must read")), qPrintable(log));
        return;
    }
    QVERIFY2(configure.exitCode == 0, qPrintable(log));
    const QString cpackConfig = QString::fromUtf8(readFile(build.filePath(QStringLiteral("CPackConfig.cmake"))));
    QVERIFY2(
        cpackConfig.contains(QStringLiteral("set(CPACK_PACKAGE_CONTACT \"") + maintainer + QStringLiteral("\")\n")),
        qPrintable(cpackConfig));
    const QString changelog = QString::fromUtf8(readFile(build.filePath(QStringLiteral("packaging/changelog"))));
    QCOMPARE(changelogField(changelog, "Maintainer"), maintainer);
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
