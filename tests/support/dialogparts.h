// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>

// "settings" or "about": a new dialog of that kind, without parent.
QDialog *newDialog(const QString &kind);

// One part of a dialog found by what it shows, or nullptr unless exactly one
// widget matches. Keys: "group box", "button box", "live view", "separator",
// "ok button", "about button" and the labels "build age", "system",
// "tune link", "author", "thesis", "credit", "quotation", "attribution".
QWidget *dialogPart(QDialog *dialog, const QString &key);

// The visible text of a label's rich text, markup removed.
QString plainText(const QString &html);

// Gives every widget of a dialog that is not shown the geometry its layouts
// would give it on screen.
void layOut(QWidget *widget);
