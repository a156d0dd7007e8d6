// SPDX-License-Identifier: MIT
#include "stilloptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <cmath>

bool parseFrameSize(const QString &text, QSize *size)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    if (width < 1 || height < 1 || width > kMaxStillSide || height > kMaxStillSide)
        return false;
    *size = QSize(width, height);
    return true;
}

bool parseStillOptions(const QStringList &arguments, StillOptions *options, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders one frame of the Corvale terrain to a PNG file."));
    parser.addHelpOption();
    const QCommandLineOption sizeOption(
        QStringLiteral("size"), QStringLiteral("Frame size in pixels, 1 to %1 on each side.").arg(kMaxStillSide),
        QStringLiteral("WxH"), QStringLiteral("320x180"));
    const QCommandLineOption timeOption(
        QStringLiteral("time"),
        QStringLiteral("Animation time; one unit is two seconds of the running saver, so 43200 is a day."),
        QStringLiteral("t"), QStringLiteral("0"));
    parser.addOption(sizeOption);
    parser.addOption(timeOption);
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("PNG file to write."));

    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);

    const QString sizeText = parser.value(sizeOption);
    if (!parseFrameSize(sizeText, &options->size)) {
        *error =
            QStringLiteral("bad size \"%1\": expected WxH, 1 to %2 pixels each side").arg(sizeText).arg(kMaxStillSide);
        return false;
    }

    const QString timeText = parser.value(timeOption);
    bool ok = false;
    const double time = timeText.toDouble(&ok);
    // The shader's iTime is a float: beyond its range the clock has no meaning.
    if (!ok || !std::isfinite(float(time))) {
        *error = QStringLiteral("bad time \"%1\": expected a finite number").arg(timeText);
        return false;
    }
    options->time = time;

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        *error = positional.isEmpty() ? QStringLiteral("no output file given")
                                      : QStringLiteral("more than one output file given");
        return false;
    }
    options->output = positional.first();
    return true;
}
