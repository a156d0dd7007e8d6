// SPDX-License-Identifier: MIT
#include "saverscreens.h"

#include "toolkitplatform.h"

#include <QGuiApplication>
#include <QScreen>

SaverScreens::SaverScreens(MakeView makeView, SaverLayer layer)
    : m_makeView(std::move(makeView))
    , m_layer(layer)
{
}

SaverScreens::~SaverScreens()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_following))
        QObject::disconnect(connection);
    while (!m_views.isEmpty())
        m_views.removeLast();
}

bool SaverScreens::coverScreens()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        cover(screen);
    if (toolkitOnWayland()) {
        m_following.append(QObject::connect(qGuiApp, &QGuiApplication::screenAdded, qGuiApp,
                                            [this](QScreen *screen) { cover(screen); }));
        m_following.append(QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, qGuiApp,
                                            [this](QScreen *screen) { uncover(screen); }));
    }
    return !screens.isEmpty();
}

void SaverScreens::cover(QScreen *screen)
{
    QSharedPointer<QtCorvale> view(m_makeView());
    placeSaverWindow(view.data(), screen, m_layer);
    std::shared_ptr<PictureVisibility> visibility;
    if (m_layer == SaverLayer::Background) {
        QtCorvale *shown = view.data();
        visibility = std::make_shared<PictureVisibility>(NativeWindow(shown->winId()), 0,
                                                         [shown](bool seen) { shown->setPictureSeen(seen); });
    }
    m_views.append({screen, view, visibility});
    view->showFullScreen();
}

void SaverScreens::uncover(QScreen *screen)
{
    for (int i = m_views.size() - 1; i >= 0; --i) {
        if (m_views.at(i).screen == screen)
            m_views.removeAt(i);
    }
    // The keyboard may have gone with the removed view. A frame carries the
    // request to the compositor, even from a view nobody sees.
    for (const Covered &covered : qAsConst(m_views)) {
        reclaimSaverKeyboard(covered.view->windowHandle(), m_layer);
        covered.view->update();
    }
}
