// SPDX-License-Identifier: MIT
#include "qtsettings.h"

QtSettings::QtSettings(QWidget *parent)
    : QDialog(parent)
{
}
