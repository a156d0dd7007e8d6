// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// The date of a stamp in the compiler's form "Sep 13 2020" (days 1 to 9 come
// with a leading space). Invalid when the stamp does not name a real day.
QDate parseBuildStamp(const QString &stamp);

// How old the build is, as the settings dialog tells it: today, yesterday, or
// a day count, which is negative for a build dated after today.
QString buildAgeText(const QDate &built, const QDate &today, const QLocale &locale);

// The day this program was compiled.
QDate buildDate();
