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

private:
    QTemporaryDir m_folder;
    QScopedPointer<ScratchInstall> m_system;
    QScopedPointer<ScratchInstall> m_user;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_system.reset(new ScratchInstall(QStringLiteral("/usr"), m_folder.filePath(QStringLiteral("root"))));
    QVERIFY2(m_system->succeeded(), qPrintable(m_system->log()));
    m_user.reset(new ScratchInstall(m_folder.filePath(QStringLiteral("home/.local"))));
    QVERIFY2(m_user->succeeded(), qPrintable(m_user->log()));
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

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
