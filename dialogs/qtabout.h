// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

// The About box: who wrote the program, what to read about its landscapes,
// and a line on why they look the way they do.
class QtAbout : public QDialog
{
    Q_OBJECT

public:
    explicit QtAbout(QWidget *parent = nullptr);
    ~QtAbout() override;
};
