// SPDX-License-Identifier: MIT
#include "qtsettings.h"

#include "builddate.h"
#include "grouptitle.h"
#include "qtabout.h"
#include "qtcorvale.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopedPointer>
#include <QStyle>
#include <QSysInfo>
#include <QThread>

static const char kTuneAddress[] = "https://www.youtube.com/watch?v=fJ9rUzIMcZQ";

// Quarter note, eighth note, beamed eighth notes, beamed sixteenth notes.
static QString tuneLinkText()
{
    const QString text = QStringLiteral("%1 %2 Recommended tune %3 %4")
                             .arg(QChar(0x2669))
                             .arg(QChar(0x266A))
                             .arg(QChar(0x266B))
                             .arg(QChar(0x266C));
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(QLatin1String(kTuneAddress), text);
}

QtSettings::QtSettings(QWidget *parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(tr("Settings"));

    auto *groupBox = new QGroupBox(groupBoxTitle(), this);
    auto *buildAgeLabel = new QLabel(buildAgeText(buildDate(), QDate::currentDate(), QLocale::system()), groupBox);
    auto *systemLabel = new QLabel(tr("Running on ") + QSysInfo::prettyProductName()
                                       + tr(" using %1 threads.").arg(QThread::idealThreadCount()),
                                   groupBox);
    m_view = new QtCorvale(this);

    auto *groupLayout = new QGridLayout(groupBox);
    groupLayout->addWidget(buildAgeLabel, 0, 0, 1, 2);
    groupLayout->addWidget(systemLabel, 1, 0, 1, 2);
    groupLayout->addWidget(m_view, 2, 0, 1, 2);

    auto *tuneLabel = new QLabel(tuneLinkText(), groupBox);
    tuneLabel->setTextFormat(Qt::RichText);
    tuneLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    tuneLabel->setOpenExternalLinks(true);

    auto *buttonBox = new QDialogButtonBox(this);
    QPushButton *okButton = buttonBox->addButton(QDialogButtonBox::Ok);
    okButton->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(okButton, &QPushButton::clicked, this, &QWidget::close);

    auto *aboutButton = new QPushButton(tr("About..."), buttonBox);
    aboutButton->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogHelpButton));
    connect(aboutButton, &QPushButton::clicked, this, [this] {
        QScopedPointer<QtAbout> about(new QtAbout(this));
        about->exec();
    });
    buttonBox->addButton(aboutButton, QDialogButtonBox::NoRole);

    auto *layout = new QGridLayout(this);
    layout->addWidget(groupBox);
    // Row 1 stays empty and takes no space.
    layout->addWidget(tuneLabel, 2, 0, Qt::AlignCenter);
    layout->addWidget(buttonBox);

    adjustSize();
    setFixedSize(size());
}

QtSettings::~QtSettings() = default;

void QtSettings::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The toolkit may go on painting a minimised dialog's view for nobody
    // (Windows does).
    if (event->type() == QEvent::WindowStateChange)
        m_view->setPictureSeen(!isMinimized());
}
