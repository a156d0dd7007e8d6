// SPDX-License-Identifier: MIT
#include "qtabout.h"

#include "grouptitle.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

static const char kAuthorLine[] = "Written by the Corvale developers";
// Someone else's work: its author and year stand beside its title, so that
// it does not read as the work of the line above.
static const char kThesisLink[] = "<a href=\"https://dc.ewu.edu/theses/955\">"
                                  "Procedural terrain generation: noise functions, modern methods, and style transfer "
                                  "(Hunter Barton, 2025)</a>";
// The shading marches rays against a fractal value-noise height field, the
// technique this article describes.
static const char kCreditLink[] = "<a href=\"https://iquilezles.org/articles/terrainmarching/\">"
                                  "Based on the terrain raymarching technique of Inigo Quilez</a>";
static const char kAttribution[] = "(John Ruskin, Modern Painters)";

// A centred label that opens its one link in the web browser.
static QLabel *newLinkLabel(const char *html, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setText(QLatin1String(html));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setOpenExternalLinks(true);
    return label;
}

QtAbout::QtAbout(QWidget *parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(tr("About"));

    auto *groupBox = new QGroupBox(groupBoxTitle(), this);

    auto *authorLabel = new QLabel(QLatin1String(kAuthorLine), groupBox);
    authorLabel->setAlignment(Qt::AlignCenter);
    QFont authorFont = authorLabel->font();
    authorFont.setWeight(QFont::Bold);
    authorLabel->setFont(authorFont);

    QLabel *thesisLabel = newLinkLabel(kThesisLink, groupBox);
    QLabel *creditLabel = newLinkLabel(kCreditLink, groupBox);

    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    auto *quotationLabel =
        new QLabel(tr("\"Mountains are the beginning and the end of all natural scenery.\""), groupBox);
    quotationLabel->setAlignment(Qt::AlignCenter);
    QFont quotationFont = quotationLabel->font();
    quotationFont.setItalic(true);
    quotationLabel->setFont(quotationFont);

    auto *attributionLabel = new QLabel(QLatin1String(kAttribution), groupBox);
    attributionLabel->setAlignment(Qt::AlignCenter);

    auto *groupLayout = new QGridLayout(groupBox);
    groupLayout->addWidget(authorLabel);
    groupLayout->addWidget(thesisLabel);
    groupLayout->addWidget(creditLabel);
    groupLayout->addWidget(separator);
    groupLayout->addWidget(quotationLabel);
    groupLayout->addWidget(attributionLabel);

    auto *buttonBox = new QDialogButtonBox(this);
    QPushButton *okButton = buttonBox->addButton(QDialogButtonBox::Ok);
    okButton->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(okButton, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QGridLayout(this);
    layout->addWidget(groupBox);
    layout->addWidget(buttonBox);

    adjustSize();
    setFixedSize(size());
}

QtAbout::~QtAbout() = default;
