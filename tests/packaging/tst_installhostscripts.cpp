// SPDX-License-Identifier: MIT
#include "packagingchecks.h"
#include "scratchinstall.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTest>

constexpr int kWrongUse = 2;     // the host scripts' exit code when they refuse to start
constexpr int kScriptMs = 60000; // ms, a host script to start or end on a busy machine

// The host scripts of a user's install, run as the hosts run them, with a
// stand-in for the program that writes down how it was started.
class TestInstallHostScripts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostScriptsRefuseWithOneLine_data();
    void hostScriptsRefuseWithOneLine();
    void hostScriptsRunProgramByAbsolutePath_data();
    void hostScriptsRunProgramByAbsolutePath();

private:
    QTemporaryDir m_folder;
    QScopedPointer<ScratchInstall> m_user;
    QString m_programRecord; // what the stand-in program writes
};

void TestInstallHostScripts::initTestCase()
{
    QVERIFY(m_folder.isValid());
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

void TestInstallHostScripts::hostScriptsRefuseWithOneLine_data()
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

void TestInstallHostScripts::hostScriptsRefuseWithOneLine()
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
        const CommandResult run = runCommand(m_user->pathOf(script), arguments, environment, kScriptMs);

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

void TestInstallHostScripts::hostScriptsRunProgramByAbsolutePath_data()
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

void TestInstallHostScripts::hostScriptsRunProgramByAbsolutePath()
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
        QVERIFY2(process.waitForStarted(kScriptMs), qPrintable(process.errorString()));
        const qint64 pid = process.processId();
        QVERIFY2(process.waitForFinished(kScriptMs), qPrintable(script));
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

QTEST_GUILESS_MAIN(TestInstallHostScripts)
#include "tst_installhostscripts.moc"
