// SPDX-License-Identifier: MIT
// A view with the picture's visibility watch, hidden and shown again: the
// toolkit destroys a window's surface when it hides it and makes a new one
// when it shows it. Prints "drawn N" once the view has drawn a run of
// frames after its Nth showing, and ends with 0 after the last; it draws
// nothing after a showing where the watch takes it for unseen, and the
// toolkit ends it with 1 on a protocol error. Arguments: the showings, and
// "at-once" to show the view again in the same turn of the loop it was
// hidden in, else a run of frames later.
#include "picturevisibility.h"
#include "qtcorvale.h"
#include "repaintperiod.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <memory>

// Frames that prove the view draws on: well past the few a watch waits
// without word of a shown frame before it takes the picture for unseen.
constexpr int kFramesPerShowing = 12;
constexpr int kHiddenMs = kFramesPerShowing * kRepaintMs; // ms hidden, as long as those frames take

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int showings = arguments.value(1).toInt();
    const bool atOnce = arguments.value(2) == QLatin1String("at-once");
    if (showings < 1) {
        std::fprintf(stderr, "usage: %s SHOWINGS [at-once]\n", argv[0]);
        return 2;
    }

    QtCorvale view;
    view.resize(96, 64);
    view.winId();
    std::unique_ptr<PictureVisibility> visibility(
        new PictureVisibility(NativeWindow(view.winId()), 0, [&view](bool seen) { view.setPictureSeen(seen); }));

    int showing = 1;
    int frames = 0;
    QObject::connect(&view, &QtCorvale::frameSwapped, [&] {
        if (++frames < kFramesPerShowing)
            return;
        std::printf("drawn %d\n", showing);
        std::fflush(stdout);
        frames = 0;
        if (showing == showings) {
            QCoreApplication::exit(0);
            return;
        }
        ++showing;
        // Not from inside the view's own frame.
        QTimer::singleShot(0, &view, [&view, atOnce] {
            view.hide();
            if (atOnce)
                view.show();
            else
                QTimer::singleShot(kHiddenMs, &view, [&view] { view.show(); });
        });
    });
    view.show();
    const int code = app.exec();
    visibility.reset();
    return code;
}
