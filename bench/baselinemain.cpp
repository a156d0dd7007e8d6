// SPDX-License-Identifier: MIT
// corvale-baseline: a bare full-screen shader view on every screen, ended by
// any key or mouse button. Only "/s" (in either case) is understood.
#include "baselineview.h"

#include <QApplication>
#include <QList>
#include <QScreen>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2 || arguments.at(1).compare(QLatin1String("/s"), Qt::CaseInsensitive) != 0) {
        std::fprintf(stderr, "usage: corvale-baseline /s\n");
        return 2;
    }

    std::vector<std::unique_ptr<BaselineView>> views;
    for (QScreen *screen : QGuiApplication::screens()) {
        views.emplace_back(new BaselineView);
        views.back()->setGeometry(screen->geometry());
        views.back()->showFullScreen();
    }
    return application.exec();
}
