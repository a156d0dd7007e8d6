// SPDX-License-Identifier: MIT
#include "builddate.h"

#include <QTest>

class TestBuildDate : public QObject
{
    Q_OBJECT

private slots:
    void tellsBuildAge_data();
    void tellsBuildAge();
    void compilerStampIsAPastDay();
};

void TestBuildDate::tellsBuildAge_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");

    const QString en = QStringLiteral("en_US");
    const QString de = QStringLiteral("de_DE");
    const QString unknown = QStringLiteral("Build date unknown");

    // Every month, with the day counts spread over the rows.
    QTest::newRow("Jan, three days, across a month end")
        << "Jan 31 2021" << QDate(2021, 2, 3) << en << "Built on Sunday, 31 January 2021, 3 days ago";
    QTest::newRow("Feb, today") << "Feb 28 2021" << QDate(2021, 2, 28) << en << "Built today, Sunday, 28 February 2021";
    QTest::newRow("Mar, one-digit day, German names")
        << "Mar  5 2021" << QDate(2021, 3, 7) << de << QString::fromUtf8("Built on Freitag, 5 März 2021, 2 days ago");
    QTest::newRow("Apr, one-digit day, yesterday")
        << "Apr  1 2020" << QDate(2020, 4, 2) << en << "Built yesterday, Wednesday, 1 April 2020";
    QTest::newRow("May, one-digit day, a leap year ago")
        << "May  9 2019" << QDate(2020, 5, 9) << en << "Built on Thursday, 9 May 2019, 366 days ago";
    QTest::newRow("Jun, clock a day behind the build")
        << "Jun 30 2022" << QDate(2022, 6, 29) << en << "Built on Thursday, 30 June 2022, -1 days ago";
    QTest::newRow("Jul, two days") << "Jul  4 2020" << QDate(2020, 7, 6) << en
                                   << "Built on Saturday, 4 July 2020, 2 days ago";
    QTest::newRow("Aug, today") << "Aug 15 2020" << QDate(2020, 8, 15) << en << "Built today, Saturday, 15 August 2020";
    QTest::newRow("Sep, two days") << "Sep 13 2020" << QDate(2020, 9, 15) << en
                                   << "Built on Sunday, 13 September 2020, 2 days ago";
    QTest::newRow("Sep, one-digit day, today")
        << "Sep  3 2020" << QDate(2020, 9, 3) << en << "Built today, Thursday, 3 September 2020";
    QTest::newRow("Oct, yesterday across a month end")
        << "Oct 31 2020" << QDate(2020, 11, 1) << en << "Built yesterday, Saturday, 31 October 2020";
    QTest::newRow("Nov, clock a day behind the build")
        << "Nov 11 2020" << QDate(2020, 11, 10) << en << "Built on Wednesday, 11 November 2020, -1 days ago";
    QTest::newRow("Dec, yesterday across a new year")
        << "Dec 31 2020" << QDate(2021, 1, 1) << en << "Built yesterday, Thursday, 31 December 2020";
    QTest::newRow("Dec, today, German names")
        << "Dec 31 2020" << QDate(2020, 12, 31) << de << "Built today, Donnerstag, 31 Dezember 2020";
    QTest::newRow("leap day") << "Feb 29 2024" << QDate(2024, 3, 1) << en
                              << "Built yesterday, Thursday, 29 February 2024";

    // Stamps that name no day.
    QTest::newRow("no such day") << "Feb 30 2021" << QDate(2021, 3, 1) << en << unknown;
    QTest::newRow("day zero") << "Sep  0 2020" << QDate(2020, 9, 1) << en << unknown;
    QTest::newRow("lower-case month") << "sep 13 2020" << QDate(2020, 9, 13) << en << unknown;
    QTest::newRow("long month name") << "Sept 13 2020" << QDate(2020, 9, 13) << en << unknown;
    QTest::newRow("day not a number") << "Sep xx 2020" << QDate(2020, 9, 13) << en << unknown;
    QTest::newRow("year not a number") << "Sep 13 20x0" << QDate(2020, 9, 13) << en << unknown;
    QTest::newRow("year missing") << "Sep 13" << QDate(2020, 9, 13) << en << unknown;
    QTest::newRow("empty") << "" << QDate(2020, 9, 13) << en << unknown;
}

void TestBuildDate::tellsBuildAge()
{
    QFETCH(QString, stamp);
    QFETCH(QDate, today);
    QFETCH(QString, locale);
    QFETCH(QString, text);

    QCOMPARE(buildAgeText(parseBuildStamp(stamp), today, QLocale(locale)), text);
}

void TestBuildDate::compilerStampIsAPastDay()
{
    const QDate built = buildDate();
    QVERIFY2(built.isValid(), "the compiler's date stamp did not parse");
    QVERIFY2(built <= QDate::currentDate(),
             qPrintable(QStringLiteral("built %1, after today").arg(built.toString(Qt::ISODate))));
}

QTEST_GUILESS_MAIN(TestBuildDate)
#include "tst_builddate.moc"
