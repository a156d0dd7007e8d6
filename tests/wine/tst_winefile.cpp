// SPDX-License-Identifier: MIT
#include "windowsprograms.h"
#include "xtools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

// Corvale.scr as Windows sees the file: its icon and version block read
// through the Windows API under Wine, its subsystem, and a single file that
// needs no library beside it (the other tests run it alone in a folder).
class TestWineFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shellLoadsNamedIcon_data();
    void shellLoadsNamedIcon();
    void versionApiReadsEveryString();
    void isGuiProgramWithoutManifest();
    void downloadHoldsProgramAndLicences();
    void importsOnlyWindowsLibraries_data();
    void importsOnlyWindowsLibraries();

private:
    QString m_program;
    QStringList m_facts;
};

void TestWineFile::initTestCase()
{
    m_program = windowsProgram();
    QVERIFY2(QFile::exists(m_program), qPrintable(m_program + " does not exist"));
    const ToolResult read = runTool(wineRunner(), {windowsHelper("corvale-fileinfo.exe"), m_program}, kWineStartMs);
    QVERIFY2(read.exitCode == 0, read.output.constData());
    m_facts = QString::fromUtf8(read.output).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
}

void TestWineFile::shellLoadsNamedIcon_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("256 px, stored as PNG") << 256;
    QTest::newRow("16 px, the small icon") << 16;
}

void TestWineFile::shellLoadsNamedIcon()
{
    QFETCH(int, size);
    const QString expected = QStringLiteral("icon %1 loaded %1x%1 bits 32").arg(size);
    QVERIFY2(m_facts.contains(expected), qPrintable(m_facts.join(QLatin1Char('\n'))));
    QVERIFY2(m_facts.contains(QStringLiteral("icon-groups 1")), qPrintable(m_facts.join(QLatin1Char('\n'))));
}

void TestWineFile::versionApiReadsEveryString()
{
    const QStringList expected{
        "fixed file 0.0.0.0 product 0.0.0.0 mask 0x3f flags 0x0 os 0x4 type 1 subtype 0",
        "translation 0409 04b0",
        "string CompanyName=",
        "string FileDescription=",
        "string FileVersion=0.0.0.0",
        "string LegalCopyright=",
        "string OriginalFilename=Corvale.scr",
        "string ProductName=Corvale",
        "string ProductVersion=0.0.0.0",
    };
    for (const QString &fact : expected)
        QVERIFY2(m_facts.contains(fact), qPrintable(QStringLiteral("no \"%1\" in:\n%2").arg(fact, m_facts.join('\n'))));
}

void TestWineFile::isGuiProgramWithoutManifest()
{
    QFile file(m_program);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray image = file.read(4096);
    QVERIFY(image.startsWith("MZ"));
    const quint32 peOffset = qFromLittleEndian<quint32>(image.constData() + 0x3c);
    QVERIFY(int(peOffset) + 0x60 < image.size());
    QCOMPARE(image.mid(int(peOffset), 4), QByteArray("PE\0\0", 4));
    // Optional header: magic 0x20b is a 64-bit image; subsystem 2 is a
    // Windows GUI program, which opens no console window.
    QCOMPARE(qFromLittleEndian<quint16>(image.constData() + peOffset + 24), quint16(0x20b));
    QCOMPARE(qFromLittleEndian<quint16>(image.constData() + peOffset + 24 + 68), quint16(2));

    const ToolResult listing = runTool("wrestool", {"-l", m_program});
    QCOMPARE(listing.exitCode, 0);
    // A listing that names no resource at all would hide a manifest too.
    QVERIFY2(listing.output.contains("--type=14"), listing.output.constData());
    QVERIFY2(!listing.output.contains("--type=24"), listing.output.constData());
}

void TestWineFile::downloadHoldsProgramAndLicences()
{
    QStringList found;
    QDirIterator entries(windowsDeployDir(), QDir::Files, QDirIterator::Subdirectories);
    while (entries.hasNext())
        found << QDir(windowsDeployDir()).relativeFilePath(entries.next());
    found.sort();
    const QStringList expected{
        "Corvale.scr",        "LICENSE.txt",         "THIRD-PARTY-NOTICES.txt", "corvale-still.exe",
        "licences/GPL-3.txt", "licences/LGPL-3.txt", "licences/MinGW-w64.txt",  "licences/Qt.txt"};
    QCOMPARE(found, expected);
}

void TestWineFile::importsOnlyWindowsLibraries_data()
{
    QTest::addColumn<QString>("binary");
    const QDir deploy(windowsDeployDir());
    for (const char *name : {"Corvale.scr", "corvale-still.exe"})
        QTest::newRow(name) << deploy.filePath(QLatin1String(name));
}

void TestWineFile::importsOnlyWindowsLibraries()
{
    QFETCH(QString, binary);
    const ToolResult dump = runTool("x86_64-w64-mingw32-objdump", {"-p", binary});
    QVERIFY2(dump.exitCode == 0, qPrintable(binary));
    const QRegularExpression dllName(QStringLiteral("DLL Name: (\\S+)"));
    // The toolkit's and the compiler's libraries; Wine's prefix holds none.
    const QRegularExpression notWindows(QStringLiteral("^(qt|lib)"), QRegularExpression::CaseInsensitiveOption);
    auto names = dllName.globalMatch(QString::fromLatin1(dump.output));
    QStringList imports;
    QStringList foreign;
    while (names.hasNext()) {
        const QString name = names.next().captured(1);
        imports << name;
        const bool windows = QFile::exists(QDir(wineSystemDir()).filePath(name.toLower()))
            || QFile::exists(QDir(wineSystemDir()).filePath(name));
        if (!windows || notWindows.match(name).hasMatch())
            foreign << name;
    }
    QVERIFY2(imports.contains(QStringLiteral("KERNEL32.dll"), Qt::CaseInsensitive),
             qPrintable("imports not read: " + imports.join(", ")));
    QVERIFY2(foreign.isEmpty(),
             qPrintable(binary + " needs " + foreign.join(", ") + "; imports: " + imports.join(", ")));
}

QTEST_GUILESS_MAIN(TestWineFile)
#include "tst_winefile.moc"
