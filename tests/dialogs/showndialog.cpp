// SPDX-License-Identifier: MIT
#include "showndialog.h"

#include "dialogparts.h"

#include <QHash>
#include <QImage>
#include <QTest>

constexpr int kWaitMs = 30000; // ms, for a window to show on a busy machine

ShownDialog::ShownDialog(const QString &kind)
    : m_dialog(newDialog(kind))
{
    m_dialog->show();
    m_exposed = QTest::qWaitForWindowExposed(m_dialog.data(), kWaitMs);
}

QWidget *ShownDialog::part(const QString &key) const
{
    return dialogPart(m_dialog.data(), key);
}

bool ShownDialog::activate()
{
    // No window manager here gives the focus away; the dialog takes it.
    m_dialog->activateWindow();
    return QTest::qWaitForWindowActive(m_dialog.data(), kWaitMs);
}

QRect ShownDialog::placeOf(const QString &key) const
{
    QWidget *widget = part(key);
    return widget ? QRect(widget->mapTo(m_dialog.data(), QPoint(0, 0)), widget->size()) : QRect();
}

// The background is the colour most of the part's pixels have.
static QRgb mostCommonColour(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb colour = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            colour = it.key();
        }
    }
    return colour;
}

QRect ShownDialog::inkOf(const QString &key) const
{
    QWidget *widget = part(key);
    if (!widget)
        return QRect();
    const QImage image = widget->grab().toImage();
    const QRgb background = mostCommonColour(image);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink.isNull() ? ink : ink.translated(placeOf(key).topLeft());
}
