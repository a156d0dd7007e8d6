// SPDX-License-Identifier: MIT
#include "builddate.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

// The texts belong to the settings dialog and are translated in its context.
static const char kContext[] = "QtSettings";
static const char kDateFormat[] = "dddd, d MMMM yyyy";

QDate parseBuildStamp(const QString &stamp)
{
    const QHash<QString, int> months{
        {QStringLiteral("Jan"), 1},  {QStringLiteral("Feb"), 2},  {QStringLiteral("Mar"), 3},
        {QStringLiteral("Apr"), 4},  {QStringLiteral("May"), 5},  {QStringLiteral("Jun"), 6},
        {QStringLiteral("Jul"), 7},  {QStringLiteral("Aug"), 8},  {QStringLiteral("Sep"), 9},
        {QStringLiteral("Oct"), 10}, {QStringLiteral("Nov"), 11}, {QStringLiteral("Dec"), 12}};

    // The double space before a one-digit day leaves an empty piece.
    const QStringList pieces = stamp.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() < 3)
        return QDate();
    const int month = months.value(pieces.at(0), 0);
    const int day = pieces.at(1).toInt();
    const int year = pieces.at(2).toInt();
    return QDate(year, month, day);
}

QString buildAgeText(const QDate &built, const QDate &today, const QLocale &locale)
{
    if (!built.isValid())
        return QCoreApplication::translate(kContext, "Build date unknown");

    const QString date = locale.toString(built, QLatin1String(kDateFormat));
    const qint64 days = today.toJulianDay() - built.toJulianDay();
    if (days == 0)
        return QCoreApplication::translate(kContext, "Built today, %1").arg(date);
    if (days == 1)
        return QCoreApplication::translate(kContext, "Built yesterday, %1").arg(date);
    return QCoreApplication::translate(kContext, "Built on %1, %2 days ago").arg(date).arg(days);
}

// Written by the build on the day it ran, in the form of __DATE__.
extern const char kBuildStamp[];

QDate buildDate()
{
    return parseBuildStamp(QLatin1String(kBuildStamp));
}
