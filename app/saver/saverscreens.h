// SPDX-License-Identifier: MIT
#pragma once

#include "picturevisibility.h"
#include "qtcorvale.h"
#include "saversurface.h"

#include <QList>
#include <QSharedPointer>

#include <functional>
#include <memory>

class QScreen;

// The saver's views, one per screen, shown full screen. On Wayland, where
// outputs come and go while the saver runs (a monitor plugged in, a laptop
// docked), a new screen gets a view of its own and a removed one takes only
// its own view with it; X11 and Windows keep the screens of the start.
class SaverScreens
{
public:
    using MakeView = std::function<QtCorvale *()>;

    SaverScreens(MakeView makeView, SaverLayer layer);
    ~SaverScreens(); // the last view made goes first

    SaverScreens(const SaverScreens &) = delete;
    SaverScreens &operator=(const SaverScreens &) = delete;

    // One view on every screen there is; false when there is none.
    bool coverScreens();

private:
    void cover(QScreen *screen);
    void uncover(QScreen *screen);

    struct Covered
    {
        QScreen *screen;
        QSharedPointer<QtCorvale> view;
        // A background's own watch (a saver window has one of its); it goes
        // before its view.
        std::shared_ptr<PictureVisibility> visibility;
    };
    QList<QMetaObject::Connection> m_following;
    MakeView m_makeView;
    SaverLayer m_layer;
    QList<Covered> m_views;
};
