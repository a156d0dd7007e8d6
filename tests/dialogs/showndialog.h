// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QRect>
#include <QScopedPointer>
#include <QString>

// A dialog shown on the test's screen, its parts where the user sees them.
class ShownDialog
{
public:
    // "settings" or "about"; waits until the dialog is on the screen.
    explicit ShownDialog(const QString &kind);

    bool isExposed() const { return m_exposed; }
    QDialog *dialog() const { return m_dialog.data(); }
    // One part, by the keys dialogPart() knows.
    QWidget *part(const QString &key) const;

    // Gives the dialog the keyboard focus; false when it never takes it.
    bool activate();

    // Where a part is, in the dialog's coordinates; null when it is missing.
    QRect placeOf(const QString &key) const;
    // Where a part draws anything but its background (its text or its
    // line), in the dialog's coordinates; null when it draws nothing.
    QRect inkOf(const QString &key) const;

private:
    QScopedPointer<QDialog> m_dialog;
    bool m_exposed = false;
};
