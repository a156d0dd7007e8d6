// SPDX-License-Identifier: MIT
#include "packagingchecks.h"
#include "scratchinstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

// The install as Debian's package and a system-wide install lay it out, and
// the same installed with a user's prefix: its files, the paths they name
// and the man page.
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
    void idleServiceIsInstalledOffAndNamesTheProgram_data();
    void idleServiceIsInstalledOffAndNamesTheProgram();
    void idleManPageDocumentsOptionsExitCodesAndFiles_data();
    void idleManPageDocumentsOptionsExitCodesAndFiles();

private:
    // Declared before the two installs and so destroyed after them: the folder outlasts the
    // objects that were given paths in it.
    QTemporaryDir m_folder;
    QScopedPointer<ScratchInstall> m_system;
    QScopedPointer<ScratchInstall> m_user;
};

// Qt Test runs this before the other tests and their _data functions, so those may use both
// installs. A failure here keeps them from running.
void TestInstall::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // Installed for /usr but put below a root folder. pathOf() leads to the file on disk,
    // installedPath() gives the path that the installed texts are to name.
    m_system.reset(new ScratchInstall(QStringLiteral("/usr"), m_folder.filePath(QStringLiteral("root"))));
    QVERIFY2(m_system->succeeded(), qPrintable(m_system->log()));
    // With a prefix other than /usr, a text that has /usr written into it fails in the rows for
    // this install.
    m_user.reset(new ScratchInstall(m_folder.filePath(QStringLiteral("home/.local"))));
    QVERIFY2(m_user->succeeded(), qPrintable(m_user->log()));
}

void TestInstall::installsExactlyTheHostFiles()
{
    // An empty relative path stands for the prefix itself. Comparing the whole lists catches an
    // extra file as well as a lost one or a wrong mode.
    QCOMPARE(filesUnder(m_system->pathOf(QString())), kInstalledFiles);
    // The check above looks below /usr; this one catches what was installed beside it, for
    // instance in /etc.
    const QStringList rootEntries = QDir(m_folder.filePath(QStringLiteral("root")))
                                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(rootEntries, QStringList{QStringLiteral("usr")});
}

void TestInstall::hostScriptsNameTheInstalledProgram_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("script");
    for (const QString &script : kHostScripts) {
        // Two scripts in two installs give four rows. The row is named after the file, but its
        // data is the path under the prefix, which pathOf() needs.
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
    // The newlines on both sides demand the whole line, so a longer path or a commented-out
    // assignment does not pass. The path is compared as bytes, in the encoding of file names.
    const QByteArray assignment = "\nprogram='" + QFile::encodeName(install.installedPath("bin/Corvale.scr")) + "'\n";
    QVERIFY2(text.contains(assignment), text.constData());
    // exec puts the program in the shell's place, so a signal that the host sends to the process
    // it started reaches the saver and not a waiting shell.
    QVERIFY2(text.contains("\nexec \"$program\" /p \"$window\"\n"), text.constData());
}

// Collects the switches from the settings file, then holds the line that users add to the same
// ones, so the two cannot drift apart.
void TestInstall::xscreensaverConfigTakesOnlyHyphenSwitches()
{
    QFile config(m_system->pathOf(QStringLiteral("share/xscreensaver/config/corvale.xml")));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&config);
    QString name;
    QStringList switches;
    // atEnd() also turns true on a parse error, so a broken file ends the loop too; hasError()
    // below tells that case apart.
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
    // The switches of all command elements were put together, so a second such element fails here,
    // even one without an arg, as splitting an empty text still gives one empty entry.
    QCOMPARE(switches, QStringList{QStringLiteral("--root")});

    // The line users add names the same program with the same switches.
    const QString line =
        QString::fromUtf8(readFile(QStringLiteral(CORVALE_SOURCE_DIR "/packaging/linux/xscreensaver/program-line")));
    // The pattern ends with a literal \n, a backslash and a real newline, the way a continued line
    // of an X resource ends. Group 1 is the program, group 2 its hyphen switches with the blanks
    // before them.
    const QRegularExpressionMatch entry =
        QRegularExpression(QStringLiteral("^\\s*\"Corvale\"\\s+(\\S+)((?:\\s+-\\S+)*)\\s+\\\\n\\\\\\n$")).match(line);
    QVERIFY2(entry.hasMatch(), qPrintable(QStringLiteral("an unexpected program line: ") + line));
    QCOMPARE(entry.captured(1), QStringLiteral("corvale"));
    // Skipping empty parts matters: the group starts with a blank, which would otherwise add an
    // empty entry before --root.
    QCOMPARE(entry.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts), switches);
}

void TestInstall::manPageDocumentsModesExitCodesAndHosts_data()
{
    // programLine is looked for in the page's source, not in the formatted text, so its hyphens
    // are written escaped.
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("programLine");
    QTest::newRow("system-wide") << true << QStringLiteral("corvale \\-\\-root");
    // Under a user's prefix the line has to give the script's full path, where the system-wide
    // page gives the bare name.
    QTest::newRow("user prefix") << false
                                 << manEscaped(m_user->installedPath(QStringLiteral("libexec/xscreensaver/corvale")))
            + QStringLiteral(" \\-\\-root");
}

// Unpacks the page, compares its sections with the exit codes in the source tree and with the
// paths of this install, and last has groff format it.
void TestInstall::manPageDocumentsModesExitCodesAndHosts()
{
    QFETCH(bool, system);
    QFETCH(QString, programLine);
    const ScratchInstall &install = system ? *m_system : *m_user;
    const QString pagePath = install.pathOf(QStringLiteral("share/man/man6/corvale.6.gz"));
    // Run here and not through gunzipped(), so a damaged file shows as an exit code and not as a
    // page without sections.
    const CommandResult unpacked = runCommand(QStringLiteral("gzip"), {QStringLiteral("-dc"), pagePath});
    QCOMPARE(unpacked.exitCode, 0);
    const QString page = QString::fromUtf8(unpacked.standardOutput);

    const QStringList sections = {"NAME",        "SYNOPSIS", "DESCRIPTION",       "OPTIONS", "EXIT STATUS",
                                  "ENVIRONMENT", "FILES",    "SCREENSAVER HOSTS", "SEE ALSO"};
    // Names and order both count, so a section added to the page has to be added to this list at
    // the same place.
    QCOMPARE(capturedAll(QStringLiteral("^\\.SH (.+)$"), page), sections);
    QVERIFY(page.startsWith(QLatin1String(".\\\" SPDX-License-Identifier: MIT\n.TH CORVALE 6 ")));

    const QString options = manSection(page, QStringLiteral("OPTIONS"));
    for (const char *mode : {".B /s\n", ".BI /p \" HANDLE\"\n", ".BR /c "})
        QVERIFY2(options.contains(QLatin1String(mode)), mode);

    // Exactly the codes the program and the host scripts end with.
    const QString codes = QString::fromUtf8(readFile(QStringLiteral(CORVALE_SOURCE_DIR "/app/exitcodes.h")));
    // Finds a number between an equals sign and a comma, as in "= 3,". A code that gets its value
    // without being written out is not seen.
    QStringList expected = capturedAll(QStringLiteral("=\\s*(\\d+)\\s*,"), codes);
    // An unreadable header gives an empty text and so no match; without this check the page would
    // be held to 0 alone.
    QVERIFY2(!expected.isEmpty(), "no exit codes found in app/exitcodes.h");
    // Success is added here, so the header must not list 0 as well, or it would be expected twice.
    expected.prepend(QStringLiteral("0"));
    // A code counts as documented when it is the tag of a .TP paragraph, on a .B line of its own.
    const QStringList documented =
        capturedAll(QStringLiteral("^\\.TP\\n\\.B (\\d+)$"), manSection(page, QStringLiteral("EXIT STATUS")));
    auto numerically = [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); };
    // Compared as numbers, since as text 10 comes before 2. The page's own list is not sorted, so
    // the page has to count upwards.
    std::sort(expected.begin(), expected.end(), numerically);
    QCOMPARE(documented.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));

    const QString files = manSection(page, QStringLiteral("FILES"));
    // The page must give installedPath(), the place its reader will find the file at, and not the
    // scratch folder the test reads from.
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
    // A shell pipeline ends with the exit code of its last command, so this is groff's; a page
    // that gzip cannot unpack was caught above.
    QCOMPARE(formatted.exitCode, 0);
    // groff can warn on standard error and still end with 0, so this is the check that catches
    // warnings. With -z it formats without printing the page.
    QCOMPARE(formatted.standardError, QByteArray());
}

void TestInstall::idleServiceIsInstalledOffAndNamesTheProgram_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("unit");
    // Where Debian's packages put user units; elsewhere where systemd --user
    // looks under the prefix's data folder (~/.local/share, /usr/local/share).
    QTest::newRow("system-wide") << true << QStringLiteral("lib/systemd/user/corvale-idle.service");
    QTest::newRow("user prefix") << false << QStringLiteral("share/systemd/user/corvale-idle.service");
}

// The user service runs the installed companion with the user's timeout,
// belongs to the graphical session, and is off until the user enables it.
void TestInstall::idleServiceIsInstalledOffAndNamesTheProgram()
{
    QFETCH(bool, system);
    QFETCH(QString, unit);
    const ScratchInstall &install = system ? *m_system : *m_user;
    const QString text = QString::fromUtf8(readFile(install.pathOf(unit)));
    // readFile() gives an empty text for a missing unit, so a wrong folder shows here, with the
    // path that was tried.
    QVERIFY2(!text.isEmpty(), qPrintable(unit));

    QStringList lines;
    // Comments and blank lines are left out, so a directive that is merely commented out does not
    // count as present.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('#')) && !line.trimmed().isEmpty())
            lines << line;
    }
    // Each expected line must match in full, but further lines in the unit pass. systemd fills in
    // ${CORVALE_IDLE_MINUTES} from the Environment line, so the test looks for the unexpanded
    // name; a user who overrides that variable changes the timeout without touching ExecStart.
    for (const QString &expected :
         {QStringLiteral("[Unit]"), QStringLiteral("PartOf=graphical-session.target"),
          QStringLiteral("After=graphical-session.target"), QStringLiteral("[Service]"),
          QStringLiteral("Environment=CORVALE_IDLE_MINUTES=10"),
          QStringLiteral("ExecStart=") + install.installedPath(QStringLiteral("bin/corvale-idle"))
              + QStringLiteral(" --timeout ${CORVALE_IDLE_MINUTES}"),
          QStringLiteral("[Install]"), QStringLiteral("WantedBy=graphical-session.target")})
        QVERIFY2(lines.contains(expected), qPrintable(expected + QStringLiteral(" is not in:\n") + text));
    // The comment tells how to change the timeout.
    QVERIFY2(text.contains(QLatin1String("systemctl --user edit corvale-idle")), qPrintable(text));

    // Off: nothing under the prefix wants it.
    for (const QString &file : filesUnder(install.pathOf(QString())))
        QVERIFY2(!file.contains(QLatin1String(".wants/")), qPrintable(file));
}

// The unit's paths are the ones the service test uses: the page has to name the unit where each
// install puts it, so a move changes both tables.
void TestInstall::idleManPageDocumentsOptionsExitCodesAndFiles_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("unit");
    QTest::newRow("system-wide") << true << QStringLiteral("lib/systemd/user/corvale-idle.service");
    QTest::newRow("user prefix") << false << QStringLiteral("share/systemd/user/corvale-idle.service");
}

// Checks the companion's page as the saver's is checked, with the user service as a further
// section.
void TestInstall::idleManPageDocumentsOptionsExitCodesAndFiles()
{
    QFETCH(bool, system);
    QFETCH(QString, unit);
    const ScratchInstall &install = system ? *m_system : *m_user;
    const QString pagePath = install.pathOf(QStringLiteral("share/man/man1/corvale-idle.1.gz"));
    const QString page = gunzipped(pagePath);
    // Also catches a failed decompression, which gunzipped() reports as an empty text.
    QVERIFY2(page.startsWith(QLatin1String(".\\\" SPDX-License-Identifier: MIT\n.TH CORVALE\\-IDLE 1 ")),
             qPrintable(page.left(200)));
    const QStringList sections = {"NAME",        "SYNOPSIS",    "DESCRIPTION", "OPTIONS", "THE USER SERVICE",
                                  "EXIT STATUS", "ENVIRONMENT", "FILES",       "SEE ALSO"};
    QCOMPARE(capturedAll(QStringLiteral("^\\.SH (.+)$"), page), sections);

    const QString options = manSection(page, QStringLiteral("OPTIONS"));
    for (const char *option : {".BI \\-\\-timeout \" MINUTES\"\n", ".BI \\-\\-saver \" PROGRAM\"\n"})
        QVERIFY2(options.contains(QLatin1String(option)), option);
    const QString service = manSection(page, QStringLiteral("THE USER SERVICE"));
    // The commands are meant to be copied: groff prints \- as the minus that a shell understands,
    // while a bare hyphen may come out as another character.
    for (const char *command :
         {"systemctl \\-\\-user enable \\-\\-now corvale\\-idle.service\n",
          "systemctl \\-\\-user disable \\-\\-now corvale\\-idle.service\n", "Environment=CORVALE_IDLE_MINUTES=5\n"})
        QVERIFY2(service.contains(QLatin1String(command)), command);

    // Exactly the codes the companion ends with.
    const QString codes = QString::fromUtf8(readFile(QStringLiteral(CORVALE_SOURCE_DIR "/idle/idleexitcodes.h")));
    QStringList expected = capturedAll(QStringLiteral("=\\s*(\\d+)\\s*,"), codes);
    QVERIFY2(!expected.isEmpty(), "no exit codes found in idle/idleexitcodes.h");
    expected.prepend(QStringLiteral("0"));
    const QStringList documented =
        capturedAll(QStringLiteral("^\\.TP\\n\\.B (\\d+)$"), manSection(page, QStringLiteral("EXIT STATUS")));
    // Neither list is sorted here, so the page has to give the codes in the order of the header,
    // after 0.
    QCOMPARE(documented.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));

    const QString files = manSection(page, QStringLiteral("FILES"));
    for (const QString &file : {QStringLiteral("bin/corvale-idle"), unit, QStringLiteral("bin/Corvale.scr")})
        QVERIFY2(files.contains(QStringLiteral(".I ") + manEscaped(install.installedPath(file)) + QLatin1Char('\n')),
                 qPrintable(file + QStringLiteral(" is not in:\n") + files));

    // The path is passed as $1 and not pasted into the command, so blanks or quotes in it do no
    // harm; the second sh merely fills $0.
    const CommandResult formatted =
        runCommand(QStringLiteral("sh"),
                   {QStringLiteral("-c"), QStringLiteral("gzip -dc \"$1\" | groff -man -Tutf8 -ww -Wbreak -z"),
                    QStringLiteral("sh"), pagePath});
    QCOMPARE(formatted.exitCode, 0);
    QCOMPARE(formatted.standardError, QByteArray());
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
