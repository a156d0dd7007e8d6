// SPDX-License-Identifier: MIT
#include "frameanswers.h"

#include <QHash>
#include <QRegularExpression>

FrameAnswers frameAnswersIn(const QByteArray &log)
{
    // A request is logged with "->", an event without; an event for an
    // object the program had destroyed already is "discarded", not handled.
    static const QRegularExpression entry(
        QStringLiteral(R"(-> wl_surface@(\d+)\.frame\(new id wl_callback@(\d+)\))" // 1, 2: a frame asked for
                       R"(|\] wl_callback@(\d+)\.done\()"                          // 3: answered
                       R"(|-> wl_surface@(\d+)\.destroy\()"));                     // 4: the surface goes
    FrameAnswers answers;
    QHash<QString, QString> waiting; // callback -> its surface; ids are reused once answered
    auto it = entry.globalMatch(QString::fromLatin1(log));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart(1) >= 0) {
            waiting.insert(match.captured(2), match.captured(1));
        } else if (match.capturedStart(3) >= 0) {
            if (waiting.remove(match.captured(3)) > 0)
                ++answers.answered;
        } else {
            const QString surface = match.captured(4);
            for (auto w = waiting.begin(); w != waiting.end();) {
                if (w.value() == surface) {
                    answers.unansweredAtSurfaceEnd.append(
                        QStringLiteral("wl_callback@%1 of wl_surface@%2").arg(w.key(), surface));
                    w = waiting.erase(w);
                } else {
                    ++w;
                }
            }
        }
    }
    return answers;
}
