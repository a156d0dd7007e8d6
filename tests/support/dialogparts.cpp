// SPDX-License-Identifier: MIT
#include "dialogparts.h"

#include "qtabout.h"
#include "qtcorvale.h"
#include "qtsettings.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTextDocument>

#include <functional>

QDialog *newDialog(const QString &kind)
{
    if (kind == QLatin1String("settings"))
        return new QtSettings;
    if (kind == QLatin1String("about"))
        return new QtAbout;
    return nullptr;
}

QString plainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

template<typename T>
static QWidget *unique(QDialog *dialog, const std::function<bool(T *)> &matches)
{
    QWidget *found = nullptr;
    for (T *widget : dialog->findChildren<T *>()) {
        if (!matches(widget))
            continue;
        if (found)
            return nullptr;
        found = widget;
    }
    return found;
}

static QWidget *labelStarting(QDialog *dialog, const QString &start)
{
    return unique<QLabel>(dialog, [&](QLabel *label) { return plainText(label->text()).startsWith(start); });
}

QWidget *dialogPart(QDialog *dialog, const QString &key)
{
    auto any = [](QWidget *) { return true; };
    if (key == QLatin1String("group box"))
        return unique<QGroupBox>(dialog, any);
    if (key == QLatin1String("button box"))
        return unique<QDialogButtonBox>(dialog, any);
    if (key == QLatin1String("live view"))
        return unique<QtCorvale>(dialog, any);
    if (key == QLatin1String("separator")) {
        return unique<QFrame>(dialog, [](QFrame *frame) { return frame->metaObject() == &QFrame::staticMetaObject; });
    }
    if (key == QLatin1String("ok button") || key == QLatin1String("about button")) {
        const QDialogButtonBox::ButtonRole role =
            key == QLatin1String("ok button") ? QDialogButtonBox::AcceptRole : QDialogButtonBox::NoRole;
        auto *box = qobject_cast<QDialogButtonBox *>(dialogPart(dialog, QStringLiteral("button box")));
        if (!box)
            return nullptr;
        return unique<QPushButton>(dialog, [&](QPushButton *button) { return box->buttonRole(button) == role; });
    }

    const QHash<QString, QString> starts{{QStringLiteral("build age"), QStringLiteral("Buil")},
                                         {QStringLiteral("system"), QStringLiteral("Running on ")},
                                         {QStringLiteral("tune link"), QString(QChar(0x2669))},
                                         {QStringLiteral("author"), QStringLiteral("Written by ")},
                                         {QStringLiteral("credit"), QStringLiteral("Based on ")},
                                         {QStringLiteral("quotation"), QStringLiteral("\"")},
                                         {QStringLiteral("attribution"), QStringLiteral("(")}};
    if (starts.contains(key))
        return labelStarting(dialog, starts.value(key));

    if (key == QLatin1String("thesis")) {
        // The one link of the About box that is not the credit.
        return unique<QLabel>(dialog, [](QLabel *label) {
            return label->text().contains(QLatin1String("<a "))
                && !plainText(label->text()).startsWith(QLatin1String("Based on "));
        });
    }
    return nullptr;
}

void layOut(QWidget *widget)
{
    if (QLayout *layout = widget->layout()) {
        // Activation lays the widget's children out in its current rectangle.
        layout->invalidate();
        layout->activate();
    }
    for (QWidget *child : widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        layOut(child);
}
