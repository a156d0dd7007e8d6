// SPDX-License-Identifier: MIT
#include "sizeannouncements.h"

#include <QRegularExpression>

SizeAnnouncements sizeAnnouncementsIn(const std::vector<ChildLog::Line> &lines)
{
    static const QRegularExpression change(QStringLiteral("render size (\\d+)x(\\d+) of (\\d+)x(\\d+)$"));
    static const QRegularExpression probe(QStringLiteral("probe: ([0-9.]+) ms per million pixels$"));
    SizeAnnouncements result;
    for (const ChildLog::Line &line : lines) {
        const QString text = QString::fromLocal8Bit(line.text);
        const QRegularExpressionMatch changed = change.match(text);
        const QRegularExpressionMatch probed = probe.match(text);
        if (changed.hasMatch())
            result.changes.push_back({line.ns, QSize(changed.captured(1).toInt(), changed.captured(2).toInt()),
                                      QSize(changed.captured(3).toInt(), changed.captured(4).toInt())});
        else if (probed.hasMatch())
            result.probesMsPerMegapixel.push_back(probed.captured(1).toDouble());
        else
            result.otherLines.push_back(line.text);
    }
    return result;
}

std::vector<SizeAnnouncements::Change> sizesAt(const SizeAnnouncements &announcements, qint64 ns, int views)
{
    std::vector<SizeAnnouncements::Change> before;
    for (const SizeAnnouncements::Change &c : announcements.changes) {
        if (c.ns <= ns)
            before.push_back(c);
    }
    if (int(before.size()) > views)
        before.erase(before.begin(), before.end() - views);
    return before;
}
