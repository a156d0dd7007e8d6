// SPDX-License-Identifier: MIT
#include "otherdaemons.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStringList>

#include <cstdlib>
#include <cstring>

namespace {

bool hasProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    const bool has = reply && reply->type != XCB_NONE;
    std::free(reply);
    return has;
}

bool xscreensaverRuns(xcb_connection_t *connection, xcb_window_t root)
{
    const char kVersion[] = "_SCREENSAVER_VERSION";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, true, std::strlen(kVersion), kVersion), nullptr);
    const xcb_atom_t version = atom ? atom->atom : xcb_atom_t(XCB_NONE);
    std::free(atom);
    // Never interned: no XScreenSaver has run on this server.
    if (version == XCB_NONE)
        return false;
    if (hasProperty(connection, root, version))
        return true;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    bool found = false;
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
        found = hasProperty(connection, children[i], version);
    std::free(tree);
    return found;
}

} // namespace

QString runningScreensaverDaemon(xcb_connection_t *connection, xcb_window_t root)
{
    if (xscreensaverRuns(connection, root))
        return QStringLiteral("XScreenSaver");
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QString();
    for (const char *name :
         {"org.xfce.ScreenSaver", "org.mate.ScreenSaver", "org.cinnamon.ScreenSaver", "org.gnome.ScreenSaver"}) {
        if (bus.interface()->isServiceRegistered(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    }
    return QString();
}
