// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QtCorvale;

// The dialog of settings mode. There is nothing to set: it tells how old the
// build is and what it runs on, shows the terrain live, links a tune and
// opens the About box.
class QtSettings : public QDialog
{
    Q_OBJECT

public:
    explicit QtSettings(QWidget *parent = nullptr);
    ~QtSettings() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    QtCorvale *m_view = nullptr; // owned by the widget tree
};
