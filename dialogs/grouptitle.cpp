// SPDX-License-Identifier: MIT
#include "grouptitle.h"

#include <QCoreApplication>

QString groupBoxTitle()
{
    const QString pad = QStringLiteral(" ");
    const QString name = QCoreApplication::applicationName().section(QLatin1Char('.'), 0, 0);
    return pad + name + pad;
}
