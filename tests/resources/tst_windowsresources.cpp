// SPDX-License-Identifier: MIT
#include "windowsresources.h"
#include "xtools.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// Compiles the program's Windows resources with MinGW-w64 into a small
// executable and reads them back with icoutils, which shares no code with
// the resource compiler.
class TestWindowsResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void iconFileHoldsSixImages();
    void executableCarriesNamedIconGroup();
    void executableCarriesVersionBlock();
    void executableHasNoManifest();

private:
    // Returns an empty array when wrestool fails; the parsers reject that, so the calling test
    // fails at its next check.
    QByteArray extract(const QStringList &selector);
    static void checkIconSet(const QList<IconEntry> &entries, const QList<QByteArray> &images);

    // Holds the stub, the object and the executable, and deletes them when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_executable;
    // The output of wrestool -l, taken once and searched by several tests.
    QString m_listing;
};

static const QString kResources = QStringLiteral(CORVALE_SOURCE_DIR "/resources");

// Builds in a fixed order: resource script to object, object and stub to executable, executable to
// listing. If a step fails, Qt Test skips the remaining test functions, so they can rely on
// m_executable and m_listing.
void TestWindowsResources::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString object = m_dir.filePath("corvale-res.o");
    // The -I option lets windres find files the script names by relative path, and COFF output is
    // a form the linker takes like any other object.
    const ToolResult windres = runTool("x86_64-w64-mingw32-windres",
                                       {"-I", kResources, kResources + "/corvale.rc", "-O", "coff", "-o", object});
    QVERIFY2(windres.exitCode == 0, "windres could not compile resources/corvale.rc");

    const QString stub = m_dir.filePath("stub.c");
    QFile source(stub);
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("int main(void) { return 0; }\n");
    // Closing flushes the buffered text; gcc might otherwise read an empty file.
    source.close();

    m_executable = m_dir.filePath("Corvale.scr");
    const ToolResult link = runTool("x86_64-w64-mingw32-gcc", {"-mwindows", stub, object, "-o", m_executable});
    QVERIFY2(link.exitCode == 0, "MinGW-w64 could not link the resource stub");

    const ToolResult listing = runTool("wrestool", {"-l", m_executable});
    QCOMPARE(listing.exitCode, 0);
    m_listing = QString::fromLatin1(listing.output);
}

QByteArray TestWindowsResources::extract(const QStringList &selector)
{
    // Without --raw, wrestool would turn an icon group into an .ico file, and the 14-byte group
    // entries could not be read as stored.
    const ToolResult result = runTool("wrestool", QStringList{"-x", "--raw"} + selector + QStringList{m_executable});
    return result.exitCode == 0 ? result.output : QByteArray();
}

// Shared by the checks of the icon file and of the executable. A failing check returns only from
// this helper, but the running test is still marked as failed.
void TestWindowsResources::checkIconSet(const QList<IconEntry> &entries, const QList<QByteArray> &images)
{
    // The order matters as well as the set: entry i must have size i of this list.
    const QList<int> sizes{256, 128, 64, 48, 32, 16};
    // Both counts are compared first so that the indexing in the loop stays in range.
    QCOMPARE(entries.size(), sizes.size());
    QCOMPARE(images.size(), sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        const QByteArray where = "image " + QByteArray::number(i);
        QVERIFY2(entries[i].width == sizes[i] && entries[i].height == sizes[i], where);
        QVERIFY2(entries[i].bitCount == 32, where);
        // The depth is read from the image data as well, since the directory entry is a separate
        // copy that could disagree with it.
        QVERIFY2(iconImageBitCount(images[i]) == 32, where);
        // Only the largest image is stored as PNG; the others are bitmaps.
        QVERIFY2(isPng(images[i]) == (i == 0), where);
    }
}

void TestWindowsResources::iconFileHoldsSixImages()
{
    QFile file(kResources + "/corvale.ico");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray ico = file.readAll();
    // In a file, idOrOffset is the image's byte offset. A range outside the data makes mid()
    // return a short or empty array, which iconImageBitCount then reports as 0.
    const QList<IconEntry> entries = readIconDirectory(ico, false);
    QList<QByteArray> images;
    for (const IconEntry &entry : entries)
        images.append(ico.mid(int(entry.idOrOffset), int(entry.bytes)));
    checkIconSet(entries, images);
}

void TestWindowsResources::executableCarriesNamedIconGroup()
{
    // Type 14 is an icon group and language 1033 is US English.
    QVERIFY2(m_listing.contains("--type=14 --name='IDI_ICON1' --language=1033"), qPrintable(m_listing));
    const QByteArray group = extract({"--type=14", "--name=IDI_ICON1"});
    // In a group, idOrOffset is a resource id. Each image is a resource of type 3 of its own and
    // is extracted by that id.
    const QList<IconEntry> entries = readIconDirectory(group, true);
    QList<QByteArray> images;
    for (const IconEntry &entry : entries)
        images.append(extract({"--type=3", "--name=" + QString::number(entry.idOrOffset)}));
    checkIconSet(entries, images);
}

void TestWindowsResources::executableCarriesVersionBlock()
{
    QVERIFY2(m_listing.contains(QRegularExpression("--type=16 --name=1 --language=1033")), qPrintable(m_listing));
    bool ok = false;
    const VersionNode root = readVersionInfo(extract({"--type=16"}), &ok);
    QVERIFY(ok);
    QCOMPARE(root.key, QStringLiteral("VS_VERSION_INFO"));

    // VS_FIXEDFILEINFO: signature, struct version, file and product versions,
    // flags mask, flags, OS, type, subtype, date.
    QCOMPARE(root.value.size(), 52);
    // Reads the little-endian 32-bit field with the given index. The 52 bytes checked above make
    // 13 fields, so 0 to 12 are valid.
    const auto field = [&](int index) {
        return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(root.value.constData()) + 4 * index);
    };
    QCOMPARE(field(0), 0xFEEF04BDu);
    // Fields 2 and 3 are the two halves of the file version, 4 and 5 those of the product version.
    for (int i = 2; i <= 5; ++i)
        QCOMPARE(field(i), 0u); // versions 0.0.0.0
    QCOMPARE(field(6), 0x3Fu);
    QCOMPARE(field(7), 0u);
    QCOMPARE(field(8), 4u); // 32-bit Windows
    QCOMPARE(field(9), 1u); // application
    QCOMPARE(field(10), 0u);

    const VersionNode *strings = root.child("StringFileInfo");
    QVERIFY(strings);
    // The key is language and code page in hexadecimal: 0409 is 1033, and 04b0 is 1200, UTF-16.
    // The Translation value below must name the same pair.
    const VersionNode *table = strings->child("040904b0");
    QVERIFY(table);
    const QList<QPair<QString, QString>> expected{
        {"CompanyName", ""},
        {"FileDescription", ""},
        {"FileVersion", "0.0.0.0"},
        {"LegalCopyright", ""},
        {"OriginalFilename", "Corvale.scr"},
        {"ProductName", "Corvale"},
        {"ProductVersion", "0.0.0.0"},
    };
    for (const auto &pair : expected) {
        const VersionNode *value = table->child(pair.first);
        QVERIFY2(value, qPrintable(pair.first + " is missing"));
        QCOMPARE(value->text(), pair.second);
    }

    const VersionNode *variables = root.child("VarFileInfo");
    QVERIFY(variables);
    const VersionNode *translation = variables->child("Translation");
    QVERIFY(translation);
    // The same two numbers as little-endian 16-bit words: 0x0409 is stored as 09 04 and 0x04b0 as
    // b0 04.
    QCOMPARE(translation->value, QByteArray("\x09\x04\xb0\x04", 4));
}

// Type 24 is a manifest. The listing comes from the linked executable, so one added by the linker
// would show up as well.
void TestWindowsResources::executableHasNoManifest()
{
    // A listing that names no resource at all would hide a manifest too.
    QVERIFY2(m_listing.contains("--type=14"), qPrintable("no icon group listed: " + m_listing));
    QVERIFY2(!m_listing.contains("--type=24"), qPrintable(m_listing));
}

// No window is opened, so a core application is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestWindowsResources)
#include "tst_windowsresources.moc"
