// SPDX-License-Identifier: MIT
#include "outputpower_wayland.h"

#include <wayland-client.h>

#include <cstring>

// The protocol's two interfaces, as its definition gives them; no scanner
// needed for two requests and two events.
extern const wl_interface corvale_output_power_interface;
static const wl_interface *kNoTypes[] = {nullptr, nullptr};
static const wl_interface *kGetOutputPowerTypes[] = {&corvale_output_power_interface, &wl_output_interface};
static const wl_message kManagerRequests[] = {
    {"get_output_power", "no", kGetOutputPowerTypes},
    {"destroy", "", kNoTypes},
};
static const wl_interface kManagerInterface = {"zwlr_output_power_manager_v1", 1, 2, kManagerRequests, 0, nullptr};
static const wl_message kPowerRequests[] = {
    {"set_mode", "u", kNoTypes},
    {"destroy", "", kNoTypes},
};
static const wl_message kPowerEvents[] = {
    {"mode", "u", kNoTypes},
    {"failed", "", kNoTypes},
};
const wl_interface corvale_output_power_interface = {"zwlr_output_power_v1", 1, 2, kPowerRequests, 2, kPowerEvents};

constexpr uint32_t kGetOutputPower = 0; // request opcodes of both interfaces
constexpr uint32_t kDestroy = 1;
constexpr uint32_t kModeOn = 1;

struct PowerListener
{
    void (*mode)(void *data, wl_proxy *power, uint32_t mode);
    void (*failed)(void *data, wl_proxy *power);
};

void OutputPower::onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *self = static_cast<OutputPower *>(data);
    if (!self->m_manager && std::strcmp(interface, kManagerInterface.name) == 0)
        self->m_manager = static_cast<wl_proxy *>(wl_registry_bind(registry, name, &kManagerInterface, 1));
}

void OutputPower::onGlobalRemoved(void *, wl_registry *, uint32_t) {}

void OutputPower::onMode(void *data, wl_proxy *, uint32_t mode)
{
    static_cast<OutputPower *>(data)->m_report(mode == kModeOn);
}

// The output went, or another client controls its power: counted as on.
void OutputPower::onFailed(void *data, wl_proxy *)
{
    static_cast<OutputPower *>(data)->m_report(true);
}

OutputPower::OutputPower(wl_display *display, wl_event_queue *queue, wl_output *output, Report report)
    : m_report(std::move(report))
{
    auto *ourDisplay = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(ourDisplay), queue);
    wl_registry *registry = wl_display_get_registry(ourDisplay);
    wl_proxy_wrapper_destroy(ourDisplay);
    static const wl_registry_listener registryListener = {&OutputPower::onGlobal, &OutputPower::onGlobalRemoved};
    wl_registry_add_listener(registry, &registryListener, this);
    wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    if (!m_manager)
        return;

    m_power = wl_proxy_marshal_flags(m_manager, kGetOutputPower, &corvale_output_power_interface,
                                     wl_proxy_get_version(m_manager), 0, nullptr, output);
    static const PowerListener powerListener = {&OutputPower::onMode, &OutputPower::onFailed};
    wl_proxy_add_listener(m_power, reinterpret_cast<void (**)(void)>(const_cast<PowerListener *>(&powerListener)),
                          this);
}

OutputPower::~OutputPower()
{
    if (m_power)
        wl_proxy_marshal_flags(m_power, kDestroy, nullptr, wl_proxy_get_version(m_power), WL_MARSHAL_FLAG_DESTROY);
    if (m_manager)
        wl_proxy_marshal_flags(m_manager, kDestroy, nullptr, wl_proxy_get_version(m_manager), WL_MARSHAL_FLAG_DESTROY);
}
