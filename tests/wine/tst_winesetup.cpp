// SPDX-License-Identifier: MIT
#include "offscreenpicture.h"
#include "privatewineprefix.h"
#include "programrun.h"
#include "terrainmatch.h"
#include "waitfor.h"
#include "windowsprograms.h"
#include "xtools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QTest>

// Installs, runs, reinstalls and uninstalls Corvale in one Wine prefix that the tests share
// through m_prefix, so each starts from what the one before left there. Results are checked from
// two sides: files by their Linux paths under the prefix's C: drive, settings through
// WineRegistry. initTestCase() writes an earlier saver into SCRNSAVE.EXE before the first setup
// run, and the last test expects that very string back, so the order of the slots must stay.
const QString kDesktopKey = QStringLiteral("HKCU\\Control Panel\\Desktop");
const QString kUninstallKey = QStringLiteral("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
const QString kCorvaleKey = kUninstallKey + QStringLiteral("\\Corvale");
// Just a registry value to be remembered and restored; no test here creates or starts a file of
// that name.
const QString kEarlierSaver = QStringLiteral("C:\\windows\\system32\\earlier.scr");
// The same file as installedFile(), but as Windows programs name it: this form is for the registry
// and the command line, the other for QFile.
const QString kInstalledSaver = QStringLiteral("C:\\windows\\system32\\Corvale.scr");

// The setup program, silent (/S) as an administrator deploys it, in a
// prefix of the test's own where another saver was chosen before: it puts
// Corvale.scr where the Screen Saver settings list savers, makes it the
// current saver, registers its uninstaller; the installed file runs; a
// second install leaves one entry; the quiet uninstall takes everything
// away and gives the earlier saver back. The tests run in this order.
class TestWineSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installsAndChoosesCorvale();
    void installedSaverDrawsTheTerrain();
    void installingAgainKeepsOneEntry();
    void quietUninstallRemovesEverything();
    void cleanupTestCase();

private:
    bool runSetup(QString *failure);
    QString installedFile() const { return QDir(m_prefix->driveC()).filePath("windows/system32/Corvale.scr"); }
    QString programFolder() const { return QDir(m_prefix->driveC()).filePath("Program Files/Corvale"); }
    // Every uninstall entry that calls itself Corvale.
    int corvaleEntries() const;

    // installedFile() and programFolder() dereference this, so they may be called only between
    // initTestCase() and cleanupTestCase().
    QScopedPointer<PrivateWinePrefix> m_prefix;
    QString m_setup;
};

void TestWineSetup::initTestCase()
{
    m_setup = qEnvironmentVariable("CORVALE_WINDOWS_SETUP");
    QVERIFY2(QFile::exists(m_setup), qPrintable(m_setup + " does not exist"));
    m_prefix.reset(new PrivateWinePrefix);
    QVERIFY2(m_prefix->isReady(), qPrintable(m_prefix->failure()));
    // The prefix must start without the file, or the later checks would pass even if the setup
    // program copied nothing.
    QVERIFY(!QFile::exists(installedFile()));
    QVERIFY(WineRegistry::setString(kDesktopKey, QStringLiteral("SCRNSAVE.EXE"), kEarlierSaver));
}

bool TestWineSetup::runSetup(QString *failure)
{
    // Waits for the setup program to end, so callers can look at files and registry straight
    // after; *failure is written only when the exit code is not 0.
    const ToolResult setup = runTool(wineRunner(), {m_setup, QStringLiteral("/S")}, kWineStartMs);
    if (setup.exitCode != 0)
        *failure = QStringLiteral("the setup program ended with %1: %2")
                       .arg(setup.exitCode)
                       .arg(QString::fromLocal8Bit(setup.output));
    return setup.exitCode == 0;
}

int TestWineSetup::corvaleEntries() const
{
    // Anchored at both ends: a DisplayName of "Corvale Tools" is not counted, nor is a line with
    // blanks before DisplayName.
    const QRegularExpression corvale(QStringLiteral("^DisplayName\\s+REG_SZ\\s+Corvale$"));
    int count = 0;
    for (const QString &line : WineRegistry::listing(kUninstallKey)) {
        if (corvale.match(line).hasMatch())
            ++count;
    }
    return count;
}

void TestWineSetup::installsAndChoosesCorvale()
{
    QString failure;
    QVERIFY2(runSetup(&failure), qPrintable(failure));

    QFile installed(installedFile());
    QFile built(QDir(windowsDeployDir()).filePath(QStringLiteral("Corvale.scr")));
    QVERIFY2(installed.open(QIODevice::ReadOnly), qPrintable(installedFile() + " is not there"));
    QVERIFY(built.open(QIODevice::ReadOnly));
    // Compared byte for byte, so a stale or cut-off copy fails as well as a missing one.
    QVERIFY2(installed.readAll() == built.readAll(), "the installed Corvale.scr is not the one built");
    for (const char *file : {"Uninstall.exe", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt", "licences/LGPL-3.txt"})
        QVERIFY2(QFile::exists(QDir(programFolder()).filePath(QLatin1String(file))), file);

    // Windows paths ignore case, so a value spelt C:\Windows\System32 passes too.
    QCOMPARE(WineRegistry::value(kDesktopKey, QStringLiteral("SCRNSAVE.EXE")).toLower(), kInstalledSaver.toLower());
    QCOMPARE(WineRegistry::value(kDesktopKey, QStringLiteral("ScreenSaveActive")), QStringLiteral("1"));

    struct Expected
    {
        const char *name;
        QString pattern;
    };
    const QString folder = QRegularExpression::escape(QStringLiteral("C:\\Program Files\\Corvale"));
    // Each value is a regular expression, so literal text with dots or backslashes goes through
    // escape(). The EstimatedSize pattern wants a first hex digit other than 0: 0x1a40 passes, 0x0
    // does not.
    const QList<Expected> entry{
        {"DisplayName", QStringLiteral("Corvale")},
        {"DisplayVersion", QRegularExpression::escape(qEnvironmentVariable("CORVALE_VERSION"))},
        {"Publisher", QStringLiteral(".+")},
        {"DisplayIcon", QRegularExpression::escape(kInstalledSaver + QStringLiteral(",0"))},
        {"InstallLocation", folder},
        {"EstimatedSize", QStringLiteral("0x[1-9a-f][0-9a-f]*")},
        {"UninstallString", QStringLiteral("\"%1\\\\Uninstall\\.exe\"").arg(folder)},
        {"QuietUninstallString", QStringLiteral("\"%1\\\\Uninstall\\.exe\" /S").arg(folder)},
    };
    for (const Expected &expected : entry) {
        const QString value = WineRegistry::value(kCorvaleKey, QLatin1String(expected.name));
        // The anchors make the pattern cover the whole value: without them the pattern "Corvale"
        // would also accept "Corvale Tools".
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(expected.pattern),
                                         QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(pattern.match(value).hasMatch(),
                 qPrintable(QStringLiteral("%1 is \"%2\", expected /%3/").arg(expected.name, value, expected.pattern)));
    }
    QCOMPARE(corvaleEntries(), 1);
}

void TestWineSetup::installedSaverDrawsTheTerrain()
{
    // Tells a failed install apart from a saver that starts but draws wrongly.
    QVERIFY2(QFile::exists(installedFile()), "not installed");
    QElapsedTimer sinceStart;
    // Started before the program, so that the time read later is never shorter than the time the
    // saver has been running.
    sinceStart.start();
    // As Windows starts the chosen saver: the path in SCRNSAVE.EXE, /s.
    ProgramRun run(wineRunner(), {kInstalledSaver, QStringLiteral("/s")});
    QString failure;
    QVERIFY2(run.waitForPaintingWindows(1, &failure), qPrintable(failure));
    QVERIFY2(run.waitForFrames(&failure), qPrintable(failure));
    // constFirst() needs a list that is not empty; the wait for one painting window above comes
    // first for that reason.
    const QRect screen = windowGeometry(run.windows().constFirst());
    const QImage picture = grabScreenArea(screen);
    QVERIFY2(!picture.isNull(), "cannot read the screen");
    // Saved before the comparison, so the picture is there to look at when the terrain does not
    // match.
    picture.save(QDir::current().absoluteFilePath(QStringLiteral("wine-installed-saver.png")));
    // The view's clock started before its window was first seen.
    const qint64 pictureMs = sinceStart.elapsed();
    // The picture's age is known only within bounds, so two times go in: with 5000 ms on the timer
    // and a startUpMs() of 1800, they are 5000 and 3200.
    const QString mismatch =
        terrainMismatch(picture, QStringLiteral("wine-installed-saver.png"), pictureMs, pictureMs - run.startUpMs());
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY2(run.send({QStringLiteral("key"), QStringLiteral("Escape")}, &failure), qPrintable(failure));
    QVERIFY2(run.expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestWineSetup::installingAgainKeepsOneEntry()
{
    QString failure;
    // Runs over the install that is already there. The uninstall test then also shows whether this
    // second run kept the earlier saver on record: had Corvale.scr taken its place, kEarlierSaver
    // would not come back.
    QVERIFY2(runSetup(&failure), qPrintable(failure));
    QCOMPARE(corvaleEntries(), 1);
    QVERIFY(QFile::exists(installedFile()));
    QCOMPARE(WineRegistry::value(kDesktopKey, QStringLiteral("SCRNSAVE.EXE")).toLower(), kInstalledSaver.toLower());
}

void TestWineSetup::quietUninstallRemovesEverything()
{
    // Run as Apps & features runs it: the command line the entry gives.
    const QString command = WineRegistry::value(kCorvaleKey, QStringLiteral("QuietUninstallString"));
    // Splits the quoted path from its switches: "C:\Program Files\Corvale\Uninstall.exe" /S gives
    // the path without quotes, blanks kept, and /S. The second part is passed on as a single
    // argument.
    const QRegularExpressionMatch parts = QRegularExpression(QStringLiteral("^\"([^\"]+)\"\\s*(.*)$")).match(command);
    QVERIFY2(parts.hasMatch(), qPrintable("no quiet uninstall command: " + command));
    const ToolResult uninstall = runTool(wineRunner(), {parts.captured(1), parts.captured(2)}, kWineStartMs);
    QVERIFY2(uninstall.exitCode == 0, uninstall.output.constData());

    // The uninstaller runs on from a copy of itself, so that it can delete
    // its own file: what it leaves is waited for.
    QString left;
    const bool clean = waitFor(
        [&] {
            // Built anew on each poll, so the message names what was still there at the last look,
            // not everything that was ever seen.
            QStringList remaining;
            if (QFile::exists(installedFile()))
                remaining << installedFile();
            if (QFileInfo::exists(programFolder()))
                remaining << programFolder();
            if (WineRegistry::keyExists(kCorvaleKey))
                remaining << kCorvaleKey;
            if (WineRegistry::keyExists(QStringLiteral("HKCU\\Software\\Corvale")))
                remaining << QStringLiteral("HKCU\\Software\\Corvale");
            const QString saver = WineRegistry::value(kDesktopKey, QStringLiteral("SCRNSAVE.EXE"));
            // Compared with case, unlike the checks after installing: the string must come back
            // exactly as initTestCase() wrote it.
            if (saver != kEarlierSaver)
                remaining << QStringLiteral("SCRNSAVE.EXE=") + saver;
            left = remaining.join(QStringLiteral(", "));
            return remaining.isEmpty();
        },
        kWineStartMs, kWinePollMs);
    QVERIFY2(clean, qPrintable("left after uninstalling: " + left));
    // The wait above looks at the Corvale key alone; this also finds an entry of that name under
    // another key.
    QCOMPARE(corvaleEntries(), 0);
}

void TestWineSetup::cleanupTestCase()
{
    // Gives up the prefix while the test is still running, not when the test object is destroyed.
    m_prefix.reset();
}

// QCoreApplication is enough here: the picture is a QImage, which, unlike a QPixmap, needs no
// QGuiApplication.
QTEST_GUILESS_MAIN(TestWineSetup)
#include "tst_winesetup.moc"
