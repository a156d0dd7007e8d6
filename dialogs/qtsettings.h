// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

// The dialog of settings mode.
class QtSettings : public QDialog
{
    Q_OBJECT

public:
    explicit QtSettings(QWidget *parent = nullptr);
};
