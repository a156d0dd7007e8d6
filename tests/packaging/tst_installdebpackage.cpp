// SPDX-License-Identifier: MIT
#include "debiancopyright.h"
#include "debianpackage.h"
#include "packagingchecks.h"
#include "scratchinstall.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

// The Debian package of what is built: its files, fields, documents and
// program, as Debian's tools read them.
class TestInstallDebPackage : public QObject
{
    Q_OBJECT

private slots:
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

private:
    // One object serves the whole run: the first test to ask for path() has the package built, and
    // the later ones reuse it. Each test asks for the path itself, so one can be run alone.
    DebianPackage m_package;
};

// Turns dpkg-deb's listing into the form of kInstalledFiles to compare the two, then looks at the
// unpacked texts, the control fields and the dependencies.
void TestInstallDebPackage::packageHoldsTheInstallAndItsDependencies()
{
    const QString package = m_package.path();
    QVERIFY2(!package.isEmpty(), qPrintable(m_package.error()));

    // Its files: the install under /usr, owned by root, directories 755.
    const CommandResult contents = runCommand(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), package});
    QCOMPARE(contents.exitCode, 0);
    QStringList files;
    // The groups are the entry's type, its nine permission letters, owner and group, the path
    // without ./, and a link's target.
    const QRegularExpression entry(
        QStringLiteral("^([-dl])(\\S{9}) (\\S+) +\\d+ \\S+ \\S+ \\./(\\S*)(?: -> (\\S+))?$"));
    for (const QString &line :
         QString::fromUtf8(contents.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = entry.match(line);
        // A line of another form fails the test and is not skipped, so a kind of entry that is not
        // foreseen here cannot go by unseen.
        QVERIFY2(match.hasMatch(), qPrintable(line));
        QVERIFY2(match.captured(3) == QLatin1String("root/root"), qPrintable(line));
        const QChar type = match.captured(1).at(0);
        if (type == QLatin1Char('d')) {
            QVERIFY2(match.captured(2) == QLatin1String("rwxr-xr-x"), qPrintable(line));
            // kInstalledFiles names no directories, so their owner and mode are all there is to
            // check.
            continue;
        }
        QString mode;
        for (int triple = 0; triple < 3; ++triple) {
            int value = 0;
            // Each letter that is not a hyphen adds a binary 1: r-x goes through 1 and 2 to 5, and
            // rwxr-xr-x becomes 755.
            for (int bit = 0; bit < 3; ++bit)
                value = value * 2 + (match.captured(2).at(triple * 3 + bit) != QLatin1Char('-'));
            mode += QString::number(value);
        }
        // Has to come first, as the next line cuts off four characters without looking at them.
        QVERIFY2(match.captured(4).startsWith(QLatin1String("usr/")), qPrintable(line));
        const QString path = match.captured(4).mid(4);
        // The same form as filesUnder() gives: a link with its target and no mode, so one expected
        // list serves both tests.
        files.append(type == QLatin1Char('l') ? path + QStringLiteral(" -> ") + match.captured(5)
                                              : path + QLatin1Char(' ') + mode);
    }
    // The listing comes in the archive's order, while kInstalledFiles is sorted.
    files.sort();
    QCOMPARE(files, kInstalledFiles);

    // Its scripts name the program where the package puts it.
    for (const QString &script : kHostScripts)
        QVERIFY2(readFile(m_package.unpackedPath(script)).contains("\nprogram='/usr/bin/Corvale.scr'\n"),
                 qPrintable(script));

    // Its user service runs the companion where the package puts it.
    QVERIFY(readFile(m_package.unpackedPath(QStringLiteral("lib/systemd/user/corvale-idle.service")))
                .contains("\nExecStart=/usr/bin/corvale-idle --timeout ${CORVALE_IDLE_MINUTES}\n"));

    // Its control fields, and the libraries the program links as dependencies.
    auto field = [this](const char *name) { return m_package.field(name); };
    // Asked of dpkg because the value depends on the machine; the package is built on the one that
    // runs the test.
    const QString architecture =
        QString::fromUtf8(runCommand(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).standardOutput)
            .trimmed();
    QCOMPARE(field("Package"), QStringLiteral("corvale"));
    QCOMPARE(field("Architecture"), architecture);
    QCOMPARE(field("Section"), QStringLiteral("x11"));
    QCOMPARE(field("Suggests"), QStringLiteral("xscreensaver, xsecurelock, swayidle"));
    // What the saver needs on Wayland: Qt's plugin and, on Qt 5, the layer shell.
    QCOMPARE(field("Recommends"),
             QT_VERSION_MAJOR == 5 ? QStringLiteral("qtwayland5, layer-shell-qt") : QStringLiteral("qt6-wayland"));
    // The newline marks the end of the short description, so that is fixed word for word while the
    // longer text after it may change.
    QVERIFY(field("Description").startsWith(QLatin1String("endless flight over rock ridges, as a screensaver\n")));
    QVERIFY(!field("Maintainer").isEmpty());

    QStringList depends;
    QStringList alternativesOfQtGui;
    // Commas part the requirements and bars the alternatives within one. Only the first name is
    // kept for the checks below: "a (>= 1) | b" gives a.
    for (const QString &alternatives : field("Depends").split(QLatin1Char(','))) {
        depends.append(alternatives.trimmed().section(QLatin1Char(' '), 0, 0));
        // These entries are kept whole, since the next check has to see whether they offer an
        // alternative.
        if (alternatives.trimmed().startsWith(QLatin1String("libqt5gui5")))
            alternativesOfQtGui.append(alternatives.trimmed());
    }
    // Qt 5's GUI library built for OpenGL ES would satisfy the library's
    // symbols but not the views' compatibility profile.
    if (QT_VERSION_MAJOR == 5) {
        // One entry must be libqt5gui5 with a version and no bar. An entry such as "libqt5gui5 (>=
        // 1) | other (>= 1)" does not count, because the other package alone would satisfy it.
        QVERIFY2(
            !alternativesOfQtGui.filter(QRegularExpression(QStringLiteral("^libqt5gui5 \\([^|]*\\)$"))).isEmpty(),
            qPrintable(QStringLiteral("the desktop Qt GUI library is not required on its own: ") + field("Depends")));
    }
    // Names closed with $ must match in full. Qt's are left open at the end and take either major
    // version, so a package name that goes on, such as libqt5core5a, passes too.
    for (const char *library :
         {"^libc6$", "^libstdc\\+\\+6$", "^(libopengl0|libgl1)$", "^libxcb1$", "^libqt[56]core", "^libqt[56]gui",
          "^libqt[56]widgets", "^libwayland-client0$", "^libqt[56]dbus", "^libxcb-screensaver0$"}) {
        QVERIFY2(!depends.filter(QRegularExpression(QLatin1String(library))).isEmpty(),
                 qPrintable(QStringLiteral("%1 is not among the dependencies: %2").arg(library, depends.join(", "))));
    }
    // Qt's private native interface holds only for the Qt it was built with.
    const QString qtAbi = QT_VERSION_MAJOR == 5
        ? QStringLiteral("qtbase-abi-") + QStringLiteral(QT_VERSION_STR).replace('.', '-')
        : QStringLiteral("qt6-base-abi");
    // contains() on a list compares whole entries, so a name that merely starts with this one does
    // not pass.
    QVERIFY2(depends.contains(qtAbi), qPrintable(QStringLiteral("no %1 in %2").arg(qtAbi, depends.join(", "))));
}

void TestInstallDebPackage::packageNamesOneVersion_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("control field") << QStringLiteral("control");
    QTest::newRow("changelog") << QStringLiteral("changelog");
    QTest::newRow("man page") << QStringLiteral("man");
    QTest::newRow("idle companion's man page") << QStringLiteral("idle man");
}

// The project's version, and nothing else, wherever the package names one.
void TestInstallDebPackage::packageNamesOneVersion()
{
    QFETCH(QString, where);
    QVERIFY2(!m_package.path().isEmpty(), qPrintable(m_package.error()));
    QString version;
    if (where == QLatin1String("control")) {
        version = m_package.field("Version");
    } else if (where == QLatin1String("changelog")) {
        version = changelogField(gunzipped(m_package.unpackedPath(QStringLiteral("share/doc/corvale/changelog.gz"))),
                                 "Version");
    } else if (where == QLatin1String("idle man")) {
        const QString page = gunzipped(m_package.unpackedPath(QStringLiteral("share/man/man1/corvale-idle.1.gz")));
        // Four backslashes in the literal match a single one in the page, whose title is written
        // CORVALE\-IDLE in its source.
        const QStringList found =
            capturedAll(QStringLiteral("^\\.TH CORVALE\\\\-IDLE 1 \"[^\"]*\" \"Corvale (\\S+)\""), page);
        // Exactly one match: none means that the page could not be unpacked or its title has
        // another form, and first() must not be called on an empty list.
        QCOMPARE(found.size(), 1);
        version = found.first();
    } else {
        const QString page = gunzipped(m_package.unpackedPath(QStringLiteral("share/man/man6/corvale.6.gz")));
        const QStringList found = capturedAll(QStringLiteral("^\\.TH CORVALE 6 \"[^\"]*\" \"Corvale (\\S+)\""), page);
        QCOMPARE(found.size(), 1);
        version = found.first();
    }
    // Plain equality leaves no room for a Debian revision: a control field with -1 after the
    // version would fail.
    QCOMPARE(version, QStringLiteral(CORVALE_VERSION));
}

// Debian's machine-readable copyright file: the licence of LICENSE word for
// word, and the notices of the protocols whose generated code the programs carry.
void TestInstallDebPackage::packageCopyrightIsLicenseInDebianFormat()
{
    QVERIFY2(!m_package.path().isEmpty(), qPrintable(m_package.error()));
    const DebianCopyright copyright(
        QString::fromUtf8(readFile(m_package.unpackedPath(QStringLiteral("share/doc/corvale/copyright")))));
    // An index past the end gives an empty paragraph, so a missing or empty file fails in the
    // checks that follow.
    const QString header = copyright.paragraph(0);
    QVERIFY2(header.startsWith(
                 QLatin1String("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")),
             qPrintable(header));
    QVERIFY2(header.contains(QLatin1String("\nUpstream-Name: Corvale")), qPrintable(header));

    // Holds the paragraph to these three fields, one line each. The optional newline is for the
    // case that it is the file's last paragraph, which keeps the final newline.
    const QRegularExpressionMatch files =
        QRegularExpression(QStringLiteral("^Files: \\*\nCopyright: ([^\n]+)\nLicense: (\\S+)\n?$"))
            .match(copyright.paragraph(1));
    QVERIFY2(files.hasMatch(), qPrintable(copyright.paragraph(1)));
    const QString license = QString::fromUtf8(readFile(QStringLiteral(CORVALE_SOURCE_DIR "/LICENSE")));
    // The first newline makes the notice begin a line, and the two at the end take in the blank
    // line after it, so the mid() below starts with the licence's own words.
    const QString notice = QStringLiteral("\nCopyright (c) ") + files.captured(1) + QStringLiteral("\n\n");
    const int noticeAt = license.indexOf(notice);
    // Above 0 and not just found, since other text, such as a title, has to stand before the
    // notice.
    QVERIFY2(noticeAt > 0, qPrintable(QStringLiteral("LICENSE does not name ") + files.captured(1)));
    // licenseText() ends every line with a newline, so LICENSE must end with exactly one for the
    // two to be equal.
    QCOMPARE(copyright.licenseText(files.captured(2)), license.mid(noticeAt + notice.size()));

    // Every holder a protocol's XML names, and a paragraph for its licence.
    const QRegularExpression holder(QStringLiteral("(?:Copyright \u00a9|SPDX-FileCopyrightText:) (\\d{4} [^\n]+)"));
    const QRegularExpression licenseName(QStringLiteral("\nLicense: (\\S+)"));
    for (const char *protocol :
         {"ext-idle-notify-v1.xml", "kde-idle.xml", "wlr-output-power-management-unstable-v1.xml"}) {
        const QString path = QStringLiteral("protocols/") + QLatin1String(protocol);
        const QString paragraph = copyright.paragraphStarting(QStringLiteral("Files: ") + path + '\n');
        QVERIFY2(!paragraph.isEmpty(), protocol);
        // Read from the source tree, as the XML files are not among those installed.
        const QString xml = QString::fromUtf8(readFile(QStringLiteral(CORVALE_SOURCE_DIR "/") + path));
        // The year and the name have to stand in the paragraph just as the XML has them; years
        // joined into a range, for instance, would not be found.
        for (auto match = holder.globalMatch(xml); match.hasNext();)
            QVERIFY2(paragraph.contains(match.next().captured(1)), qPrintable(paragraph));
        // The name leads to a stand-alone licence paragraph, which several protocols may share.
        // Null is how licenseText() reports a missing or malformed one.
        QVERIFY2(!copyright.licenseText(licenseName.match(paragraph).captured(1)).isNull(), qPrintable(paragraph));
    }
}

// A Debian changelog, of this package, signed by the package's maintainer.
void TestInstallDebPackage::packageChangelogNamesPackageAndMaintainer()
{
    QVERIFY2(!m_package.path().isEmpty(), qPrintable(m_package.error()));
    const QString changelog = gunzipped(m_package.unpackedPath(QStringLiteral("share/doc/corvale/changelog.gz")));
    QVERIFY(!changelog.isEmpty());
    QCOMPARE(changelogField(changelog, "Source"), QStringLiteral("corvale"));
    const QString maintainer = m_package.field("Maintainer");
    // Checked before the comparison, because two lookups that both failed would compare equal.
    QVERIFY(!maintainer.isEmpty());
    QCOMPARE(changelogField(changelog, "Maintainer"), maintainer);
    QVERIFY(!changelogField(changelog, "Changes").isEmpty());
    QVERIFY(!changelogField(changelog, "Timestamp").isEmpty());
}

void TestInstallDebPackage::packageDocumentsCompressedReproducibly_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("changelog") << QStringLiteral("share/doc/corvale/changelog.gz");
    QTest::newRow("man page") << QStringLiteral("share/man/man6/corvale.6.gz");
    QTest::newRow("idle companion's man page") << QStringLiteral("share/man/man1/corvale-idle.1.gz");
}

// gzip -9n: no file name, no time stamp, the best compression.
void TestInstallDebPackage::packageDocumentsCompressedReproducibly()
{
    QFETCH(QString, path);
    QVERIFY2(!m_package.path().isEmpty(), qPrintable(m_package.error()));
    const QByteArray data = readFile(m_package.unpackedPath(path));
    // A gzip file has a fixed header of 10 bytes and a trailer of 8, so more than 18 means that
    // there is data between them. It also keeps the reads at 3 to 8 within bounds.
    QVERIFY2(data.size() > 18, qPrintable(path));
    // The length is given because the bytes are no ordinary text; the constructor then copies
    // exactly these three.
    QCOMPARE(data.left(3), QByteArray("\x1f\x8b\x08", 3)); // gzip, deflate
    constexpr char kFileName = 0x08;
    // Byte 3 holds the flags. A stored name or time would make the file differ between builds of
    // the same text.
    QVERIFY2(!(data.at(3) & kFileName), "the file's name is stored");
    QCOMPARE(data.mid(4, 4), QByteArray(4, '\0')); // modification time
    constexpr char kBestCompression = 2;
    // Byte 8 tells how hard the compressor worked; 2 is what gzip writes for its best level.
    QCOMPARE(data.at(8), kBestCompression);
}

void TestInstallDebPackage::packageProgramIsHardened_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("readelf");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("fortified");
    for (const char *program : {"Corvale.scr", "corvale-idle"}) {
        // Returns the row by reference after filling in the program, so that a call can go on with
        // the three columns left. Six checks for two programs give twelve rows.
        auto row = [program](const char *check) -> QTestData & {
            return QTest::addRow("%s %s", program, check) << QString::fromLatin1(program);
        };

        // A shared library has the type DYN as well, so the next row asks for the flag that marks
        // an executable.
        row("position-independent") << QStringList{QStringLiteral("--file-header")}
                                    << QStringLiteral("^\\s*Type:\\s+DYN ") << false;
        row("PIE flag") << QStringList{QStringLiteral("--dynamic")}
                        << QStringLiteral("\\(FLAGS_1\\)\\s+Flags:.* PIE\\b") << false;
        row("read-only relocations") << QStringList{QStringLiteral("--program-headers"), QStringLiteral("--wide")}
                                     << QStringLiteral("^\\s*GNU_RELRO\\s") << false;
        // With every symbol bound at start, the table of their addresses can be made read-only
        // before the program runs; relocations bound later would need part of it writable.
        row("bound at start") << QStringList{QStringLiteral("--dynamic")}
                              << QStringLiteral("\\(FLAGS\\)\\s+BIND_NOW\\b") << false;
        // UND marks a symbol that the program takes from a library: one such import shows that
        // functions were built with the check. --wide keeps readelf from cutting long names.
        row("stack protector") << QStringList{QStringLiteral("--dyn-syms"), QStringLiteral("--wide")}
                               << QStringLiteral(" UND __stack_chk_fail\\b") << false;
        // Matches checked variants of library functions, such as __memcpy_chk. True in the last
        // column lets the test skip this row in a sanitizer build.
        row("fortified calls") << QStringList{QStringLiteral("--dyn-syms"), QStringLiteral("--wide")}
                               << QStringLiteral(" UND __(?!stack_chk_fail)\\w+_chk\\b") << true;
    }
}

// Debian's hardening, as the packaged program carries it.
void TestInstallDebPackage::packageProgramIsHardened()
{
    QFETCH(QString, program);
    QFETCH(QStringList, readelf);
    QFETCH(QString, pattern);
    QFETCH(bool, fortified);
    // Comes before path(), so a skipped row does not have a package built.
    if (fortified && CORVALE_SANITIZED)
        QSKIP("the sanitizers check what fortified calls would");
    QVERIFY2(!m_package.path().isEmpty(), qPrintable(m_package.error()));
    // The << adds the program's path to this row's own copy of the arguments, as the last one.
    const CommandResult read =
        runCommand(QStringLiteral("readelf"), readelf << m_package.unpackedPath(QStringLiteral("bin/") + program));
    QVERIFY2(read.exitCode == 0, read.standardError.constData());
    const QString output = QString::fromUtf8(read.standardOutput);
    // One matching line anywhere is enough. The message is cut to 4000 characters, since a symbol
    // table can be very long.
    QVERIFY2(QRegularExpression(pattern, QRegularExpression::MultilineOption).match(output).hasMatch(),
             qPrintable(output.left(4000)));
}

// Debian's own checks find no error and nothing to warn about, nor a lack of hardening.
void TestInstallDebPackage::packagePassesLintian()
{
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    // Also comes before path(): without lintian there is no need to build the package.
    if (lintian.isEmpty())
        QSKIP("lintian is not installed");
    const QString package = m_package.path();
    QVERIFY2(!package.isEmpty(), qPrintable(m_package.error()));
    // --fail-on makes lintian end with a failure for errors and warnings, which it is checked for
    // below along with its output.
    const CommandResult run = runCommand(
        lintian, {QStringLiteral("--pedantic"), QStringLiteral("--fail-on"), QStringLiteral("error,warning"), package},
        QProcessEnvironment(), kPackageTimeoutMs);
    const QString output = QString::fromUtf8(run.standardOutput);
    // Takes E: and W: lines, and hardening tags of any severity, so a line like "I: corvale:
    // hardening-x" counts although lintian would not fail for it.
    const QStringList faults = capturedAll(QStringLiteral("^([EW]: .*|[A-Z]: \\S+: hardening-.*)$"), output);
    QVERIFY2(faults.isEmpty(), qPrintable(output));
    // Catches what the pattern cannot, such as lintian itself breaking off without reporting a
    // tag; its standard error then tells why.
    QVERIFY2(run.exitCode == 0, qPrintable(output + QString::fromLocal8Bit(run.standardError)));
}

QTEST_GUILESS_MAIN(TestInstallDebPackage)
#include "tst_installdebpackage.moc"
