// SPDX-License-Identifier: MIT
#include "debiancopyright.h"

DebianCopyright::DebianCopyright(const QString &text)
    : m_paragraphs(text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
{
}

QString DebianCopyright::paragraphStarting(const QString &head) const
{
    for (const QString &paragraph : m_paragraphs) {
        if (paragraph.startsWith(head))
            return paragraph;
    }
    return QString();
}

QString DebianCopyright::licenseText(const QString &name) const
{
    // The newline closes the name, so a search for MIT does not stop at a paragraph headed MIT-0.
    QStringList lines = paragraphStarting(QStringLiteral("License: ") + name + QLatin1Char('\n'))
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Fewer than two lines means no such paragraph, or a head without a text.
    if (lines.size() < 2)
        return QString();
    lines.removeFirst();
    QString text;
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1Char(' ')) || line.size() < 2)
            return QString();
        text += (line == QLatin1String(" .") ? QString() : line.mid(1)) + QLatin1Char('\n');
    }
    return text;
}
