// SPDX-License-Identifier: MIT
#include "saverlayer.h"

#include <QByteArray>
#include <QScreen>
#include <QWindow>

#include <LayerShellQt/Shell>
#include <LayerShellQt/Window>
#include <wayland-client.h>

#include <cstring>

namespace {

bool s_layerShell = false; // the toolkit makes layer surfaces

void onGlobal(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0)
        *static_cast<bool *>(data) = true;
}

void onGlobalRemoved(void *, wl_registry *, uint32_t) {}

// Asked of the compositor itself: where it lacks the protocol, the toolkit's
// layer-shell integration would leave every window without a surface role,
// unseen and so impossible to end by input.
bool compositorOffersLayerShell()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return false;
    bool offered = false;
    static const wl_registry_listener listener = {onGlobal, onGlobalRemoved};
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}

} // namespace

bool prepareSaverSurfaces(SaverLayer layer, bool wayland)
{
    if (!wayland)
        return layer == SaverLayer::AboveAll;
    const QByteArray chosen = qgetenv("QT_WAYLAND_SHELL_INTEGRATION");
    if (!chosen.isEmpty()) {
        // The user's choice stands.
        s_layerShell = chosen.startsWith("layer-shell");
    } else {
        // A connection that was handed to us can be opened only once; the
        // lock screens that hand one out offer the layer shell on it.
        s_layerShell = qEnvironmentVariableIsSet("WAYLAND_SOCKET") || compositorOffersLayerShell();
        if (s_layerShell)
            LayerShellQt::Shell::useLayerShell();
    }
    return s_layerShell || layer == SaverLayer::AboveAll;
}

void applySaverLayer(QWindow *window, QScreen *screen, SaverLayer layer)
{
    if (!s_layerShell)
        return;
    using Surface = LayerShellQt::Window;
    Surface *surface = Surface::get(window);
    surface->setDesiredOutput(screen);
    surface->setScope(QStringLiteral("corvale"));
    surface->setAnchors(
        Surface::Anchors(Surface::AnchorTop | Surface::AnchorBottom | Surface::AnchorLeft | Surface::AnchorRight));
    // Over panels and docks too, not beside them.
    surface->setExclusiveZone(-1);
    if (layer == SaverLayer::Background) {
        surface->setLayer(Surface::LayerBackground);
        surface->setKeyboardInteractivity(Surface::KeyboardInteractivityNone);
    } else {
        // Above full-screen windows, which sit on the top layer's level.
        surface->setLayer(Surface::LayerOverlay);
        surface->setKeyboardInteractivity(Surface::KeyboardInteractivityExclusive);
    }
}

void reclaimSaverKeyboard(QWindow *window, SaverLayer layer)
{
    if (!s_layerShell || layer == SaverLayer::Background)
        return;
    // The compositor looks for the layer surface to focus when a commit
    // changes a surface's layer state; the same value would be no change.
    using Surface = LayerShellQt::Window;
    Surface *surface = Surface::get(window);
    surface->setKeyboardInteractivity(Surface::KeyboardInteractivityNone);
    surface->setKeyboardInteractivity(Surface::KeyboardInteractivityExclusive);
}
