// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QProxyStyle>
#include <QTest>

// The toolkit names the application after argv[0]; the dialogs built in a
// test must match the real program's, whose file is Corvale.scr.
constexpr char kProgramName[] = "Corvale.scr";

// The button order of the Windows rules, whichever the desktop's style has.
class WindowsButtonOrder : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

enum class ButtonOrder {
    Desktop, // the style's own
    Windows, // WindowsButtonOrder
};

// A dialog test's main: the test runs under the program's name.
template<class Test>
int runAsTheProgram(int argc, char *argv[], ButtonOrder order)
{
    char programName[sizeof kProgramName];
    qstrcpy(programName, kProgramName);
    argv[0] = programName;
    QApplication app(argc, argv);
    if (order == ButtonOrder::Windows)
        QApplication::setStyle(new WindowsButtonOrder);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
