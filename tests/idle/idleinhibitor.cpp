// SPDX-License-Identifier: MIT
// A Wayland client that holds an idle inhibitor on a window it shows, as a
// video player does: a small xdg toplevel with a grey buffer and a
// zwp_idle_inhibitor_v1 on its surface. It says "inhibiting" on standard
// output once the compositor has both, and holds them until it is ended.
// Exit code 1 when the compositor lacks a protocol it needs.

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kSide = 64;              // px, the window's width and height
constexpr uint32_t kGrey = 0xff808080; // ARGB

// Filled by the listeners through their data pointer. A pointer still null after the first
// roundtrip means that the compositor did not announce that global.
struct Globals
{
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    xdg_wm_base *wmBase = nullptr;
    zwp_idle_inhibit_manager_v1 *inhibitManager = nullptr;
    bool configured = false;
};

// Called once for each global the compositor announces; those that match no name here are ignored.
// The number passed to the bind is the interface version this client speaks.
void addGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *globals = static_cast<Globals *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        globals->compositor =
            static_cast<wl_compositor *>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        globals->shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        globals->wmBase = static_cast<xdg_wm_base *>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
        globals->inhibitManager = static_cast<zwp_idle_inhibit_manager_v1 *>(
            wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
}

void removeGlobal(void *, wl_registry *, uint32_t) {}

void ping(void *, xdg_wm_base *wmBase, uint32_t serial)
{
    // A compositor may treat a client that leaves pings unanswered as hung, so this must keep
    // working for as long as the window is up.
    xdg_wm_base_pong(wmBase, serial);
}

void configureSurface(void *data, xdg_surface *surface, uint32_t serial)
{
    // xdg-shell demands this acknowledgement before the first buffer is committed. Later
    // configures are acknowledged too, but the size they suggest is not followed.
    xdg_surface_ack_configure(surface, serial);
    static_cast<Globals *>(data)->configured = true;
}

// libwayland calls listeners through their function pointers, so events without interest still get
// an empty handler. The window keeps its fixed size and stays open on a close request.
void configureToplevel(void *, xdg_toplevel *, int32_t, int32_t, wl_array *) {}
void closeToplevel(void *, xdg_toplevel *) {}
void configureBounds(void *, xdg_toplevel *, int32_t, int32_t) {}
void wmCapabilities(void *, xdg_toplevel *, wl_array *) {}

wl_buffer *greyBuffer(wl_shm *shm)
{
    // Four bytes a pixel make rows of 64 * 4 = 256 bytes, and 256 * 64 = 16384 bytes in all.
    const int stride = kSide * 4;
    const int size = stride * kSide;
    const int fd = memfd_create("idle-inhibitor", MFD_CLOEXEC);
    // A new memfd is empty; it needs its full length before the mapping is written to, or the
    // first write would raise SIGBUS.
    if (fd < 0 || ftruncate(fd, size) != 0)
        return nullptr;
    void *pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED)
        return nullptr;
    for (int i = 0; i < kSide * kSide; ++i)
        static_cast<uint32_t *>(pixels)[i] = kGrey;
    // The pixels live in the shared file, not in the mapping, so the compositor still sees them
    // afterwards.
    munmap(pixels, size);
    wl_shm_pool *pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer *buffer = wl_shm_pool_create_buffer(pool, 0, kSide, kSide, stride, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, and libwayland duplicated
    // the descriptor for sending, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

} // namespace

int main()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "idle inhibitor: no Wayland compositor\n");
        return 1;
    }
    Globals globals;
    static const wl_registry_listener registryListener = {addGlobal, removeGlobal};
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &globals);
    // The globals are announced in events; after this roundtrip those present at the start have
    // all been through addGlobal().
    wl_display_roundtrip(display);
    if (!globals.compositor || !globals.shm || !globals.wmBase || !globals.inhibitManager) {
        std::fprintf(stderr, "idle inhibitor: the compositor lacks wl_shm, xdg-shell or idle-inhibit\n");
        return 1;
    }
    // libwayland stores the pointer to a listener and does not copy it, so the listeners are
    // static.
    static const xdg_wm_base_listener wmBaseListener = {ping};
    xdg_wm_base_add_listener(globals.wmBase, &wmBaseListener, nullptr);

    wl_surface *surface = wl_compositor_create_surface(globals.compositor);
    xdg_surface *shellSurface = xdg_wm_base_get_xdg_surface(globals.wmBase, surface);
    static const xdg_surface_listener surfaceListener = {configureSurface};
    xdg_surface_add_listener(shellSurface, &surfaceListener, &globals);
    xdg_toplevel *toplevel = xdg_surface_get_toplevel(shellSurface);
    static const xdg_toplevel_listener toplevelListener = {configureToplevel, closeToplevel, configureBounds,
                                                           wmCapabilities};
    xdg_toplevel_add_listener(toplevel, &toplevelListener, nullptr);
    xdg_toplevel_set_title(toplevel, "idle inhibitor");
    // This commit has no buffer on purpose: it asks the compositor for the first configure, which
    // must come before any content.
    wl_surface_commit(surface);
    while (!globals.configured && wl_display_dispatch(display) >= 0) {}

    wl_buffer *buffer = greyBuffer(globals.shm);
    if (!buffer) {
        std::fprintf(stderr, "idle inhibitor: no shared memory for a buffer\n");
        return 1;
    }
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, kSide, kSide);
    // Created ahead of the commit that shows the window, so the roundtrip below covers both.
    zwp_idle_inhibit_manager_v1_create_inhibitor(globals.inhibitManager, surface);
    wl_surface_commit(surface);
    // Returns once the compositor has handled the requests before it; only then is the line below
    // true.
    wl_display_roundtrip(display);
    std::printf("inhibiting\n");
    // Standard output is fully buffered on a pipe, so a waiting test would not see the line
    // without this.
    std::fflush(stdout);
    // Keeps answering pings while the inhibitor is held, and ends when the connection breaks.
    while (wl_display_dispatch(display) >= 0) {}
    return 0;
}
