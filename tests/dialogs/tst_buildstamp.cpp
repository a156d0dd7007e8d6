// SPDX-License-Identifier: MIT
#include "programrun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The build stamp follows the day of the build that links the program, also
// when nothing else changed since the last build: an incremental build on a
// later day must not show the older build's date.
class TestBuildStamp : public QObject
{
    Q_OBJECT

private slots:
    void incrementalBuildCarriesItsDay();

private:
    bool run(const QStringList &arguments, const QString &sourceDateEpoch, QString *failure);
    QByteArray program() const;

    QTemporaryDir m_build;
};

bool TestBuildStamp::run(const QStringList &arguments, const QString &sourceDateEpoch, QString *failure)
{
    RunOptions options;
    options.environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), sourceDateEpoch);
    ProgramRun cmake(QStringLiteral("cmake"), arguments, options);
    if (cmake.expectExit(0, kBuildMs, failure))
        return true;
    // The compiler names what went wrong on standard output.
    *failure = QStringLiteral("cmake %1: %2\n%3")
                   .arg(arguments.join(QLatin1Char(' ')), *failure,
                        QString::fromLocal8Bit(cmake.standardOutput().right(4000)));
    return false;
}

// The stamp as the program may hold it: 8-bit or, in a string literal of the
// toolkit, UTF-16.
static bool carries(const QByteArray &program, const QString &stamp)
{
    const QByteArray utf16(reinterpret_cast<const char *>(stamp.utf16()), stamp.size() * 2);
    return program.contains(stamp.toLatin1()) || program.contains(utf16);
}

QByteArray TestBuildStamp::program() const
{
    QFile file(m_build.filePath(QStringLiteral("bin/Corvale.scr")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestBuildStamp::incrementalBuildCarriesItsDay()
{
    QVERIFY(m_build.isValid());
    const QStringList configure{"-S",           CORVALE_SOURCE_DIR,    "-B",
                                m_build.path(), "-DBUILD_TESTING=OFF", "-DCMAKE_BUILD_TYPE=Release"};
    const QStringList build{"--build", m_build.path(), "--target", "corvale", "--parallel", "2"};
    const QString firstDay = QStringLiteral("1578000000"); // 2020-01-02 21:20 UTC
    const QString laterDay = QStringLiteral("1709200000"); // 2024-02-29 09:46 UTC
    QString failure;
    QVERIFY2(run(configure, firstDay, &failure), qPrintable(failure));
    QVERIFY2(run(build, firstDay, &failure), qPrintable(failure));
    QVERIFY2(carries(program(), "Jan  2 2020"), "the first build does not carry its day");

    QVERIFY2(run(build, laterDay, &failure), qPrintable(failure));
    const QByteArray rebuilt = program();
    QVERIFY2(carries(rebuilt, "Feb 29 2024"), "the later build does not carry its day");
    QVERIFY2(!carries(rebuilt, "Jan  2 2020"), "the later build still carries the first build's day");
}

QTEST_GUILESS_MAIN(TestBuildStamp)
#include "tst_buildstamp.moc"
