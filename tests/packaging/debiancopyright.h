// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// Debian's machine-readable copyright file, read as its format says: blank
// lines part paragraphs; a field's text goes on in lines that start with a
// space, " ." standing for an empty line.
class DebianCopyright
{
public:
    explicit DebianCopyright(const QString &text);

    QString paragraph(int index) const { return m_paragraphs.value(index); }
    // The first paragraph that starts with `head`; empty where none does.
    QString paragraphStarting(const QString &head) const;
    // The text of the stand-alone licence paragraph `name`; null where there
    // is none or a continuation line is malformed.
    QString licenseText(const QString &name) const;

private:
    QStringList m_paragraphs;
};
