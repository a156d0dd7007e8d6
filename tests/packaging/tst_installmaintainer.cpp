// SPDX-License-Identifier: MIT
#include "packagingchecks.h"
#include "scratchinstall.h"

#include <QTemporaryDir>
#include <QTest>

// The packager's maintainer setting, in a build configured for it alone.
class TestInstallMaintainer : public QObject
{
    Q_OBJECT

private slots:
    void maintainerSettingReachesPackage_data();
    void maintainerSettingReachesPackage();
};

void TestInstallMaintainer::maintainerSettingReachesPackage_data()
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
void TestInstallMaintainer::maintainerSettingReachesPackage()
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

QTEST_GUILESS_MAIN(TestInstallMaintainer)
#include "tst_installmaintainer.moc"
