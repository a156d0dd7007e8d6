// SPDX-License-Identifier: MIT
#include "toolkitoptions.h"

namespace {

// Qt reads its options in several passes over argv, each taking out what it
// knows; the order decides what a word such as "-session -style x" means.
enum class Pass {
    Platform,      // QGuiApplication choosing the platform
    PlatformOnX11, // the same pass, where the platform named so far is xcb
    X11Plugin,     // the xcb plugin, where it is the platform
    Core,          // QCoreApplication
    Gui,           // QGuiApplication
    Widgets,       // QApplication
};

// How an option takes its value.
enum class Value {
    None,            // a flag
    Always,          // the next word, even when there is none
    WhenOneFollows,  // the next word; last, the option is an argument like any other
    AfterEqualsSign, // "-option=value" in one word
};

struct Option
{
    const char *name;
    Value value;
    Pass pass;
};

// Read from Qt 5.15 and 6.4, whose options agree.
constexpr Option kOptions[] = {
    {"-platformpluginpath", Value::Always, Pass::Platform},
    {"-platform", Value::Always, Pass::Platform},
    {"-platformtheme", Value::Always, Pass::Platform},
    {"-qwindowgeometry", Value::Always, Pass::Platform},
    {"-qwindowtitle", Value::Always, Pass::Platform},
    {"-qwindowicon", Value::Always, Pass::Platform},
    {"-geometry", Value::Always, Pass::PlatformOnX11},
    {"-title", Value::Always, Pass::PlatformOnX11},
    {"-icon", Value::Always, Pass::PlatformOnX11},
    {"-display", Value::WhenOneFollows, Pass::X11Plugin},
    {"-name", Value::WhenOneFollows, Pass::X11Plugin},
    {"-visual", Value::WhenOneFollows, Pass::X11Plugin},
    {"-nograb", Value::None, Pass::X11Plugin},
    {"-dograb", Value::None, Pass::X11Plugin},
    {"-qmljsdebugger=", Value::AfterEqualsSign, Pass::Core},
    {"-qmljsdebugger", Value::WhenOneFollows, Pass::Core},
    {"-plugin", Value::Always, Pass::Gui},
    {"-reverse", Value::None, Pass::Gui},
    {"-testability", Value::None, Pass::Gui},
    {"-session", Value::WhenOneFollows, Pass::Gui},
    {"-style=", Value::AfterEqualsSign, Pass::Gui},
    {"-style", Value::WhenOneFollows, Pass::Gui},
    {"-stylesheet=", Value::AfterEqualsSign, Pass::Widgets},
    {"-stylesheet", Value::WhenOneFollows, Pass::Widgets},
    {"-widgetcount", Value::None, Pass::Widgets},
    {"-qdevel", Value::None, Pass::Widgets},
    {"-qdebug", Value::None, Pass::Widgets},
};

bool isX11(const QString &platform)
{
    return platform.startsWith(QLatin1String("xcb"));
}

const Option *optionOf(const QString &word, Pass pass, const QString &platform)
{
    // "--name" is read as "-name".
    const QString argument = word.startsWith(QLatin1String("--")) ? word.mid(1) : word;
    for (const Option &option : kOptions) {
        const bool inPass =
            option.pass == pass || (pass == Pass::Platform && option.pass == Pass::PlatformOnX11 && isX11(platform));
        const QLatin1String name(option.name);
        if (inPass && (option.value == Value::AfterEqualsSign ? argument.startsWith(name) : argument == name))
            return &option;
    }
    return nullptr;
}

// One pass: the options it knows go, with their values; the platform pass
// also reads the -platform option into `platform`, and into
// `platformOption` where asked.
QStringList takeOutOptions(const QStringList &arguments, Pass pass, QString *platform,
                           QString *platformOption = nullptr)
{
    QStringList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        const Option *option = i > 0 ? optionOf(arguments.at(i), pass, *platform) : nullptr;
        const bool valueFollows = i + 1 < arguments.size();
        if (!option || (option->value == Value::WhenOneFollows && !valueFollows)) {
            kept.append(arguments.at(i));
            continue;
        }
        if (option->value == Value::Always || option->value == Value::WhenOneFollows) {
            if (pass == Pass::Platform && qstrcmp(option->name, "-platform") == 0 && valueFollows) {
                *platform = arguments.at(i + 1);
                if (platformOption)
                    *platformOption = *platform;
            }
            ++i;
        }
    }
    return kept;
}

} // namespace

QStringList withoutToolkitOptions(const QStringList &arguments, const QString &platform)
{
    QString chosen = platform;
    QStringList kept = takeOutOptions(arguments, Pass::Platform, &chosen);
    if (isX11(chosen))
        kept = takeOutOptions(kept, Pass::X11Plugin, &chosen);
    for (Pass pass : {Pass::Core, Pass::Gui, Pass::Widgets})
        kept = takeOutOptions(kept, pass, &chosen);
    return kept;
}

QString platformOptionOf(const QStringList &arguments, const QString &platform)
{
    QString chosen = platform;
    QString option;
    takeOutOptions(arguments, Pass::Platform, &chosen, &option);
    return option;
}

QStringList commandLineOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}
