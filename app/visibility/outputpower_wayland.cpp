// SPDX-License-Identifier: MIT
#include "outputpower_wayland.h"

#include <wayland-client.h>
#include <wlr-output-power-management-unstable-v1-client-protocol.h>

#include <algorithm>
#include <cstring>

// The mode and failed events are all this needs: version 1 has them.
constexpr uint32_t kManagerVersion = 1;

// Runs within the constructor's roundtrip, once per global the compositor announces; once a
// manager is bound, later globals are passed over.
void OutputPower::onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    auto *self = static_cast<OutputPower *>(data);
    if (self->m_manager || std::strcmp(interface, zwlr_output_power_manager_v1_interface.name) != 0)
        return;
    // Binding a higher version than the one announced is a protocol error, hence the smaller: 2
    // announced still binds 1.
    self->m_manager = static_cast<zwlr_output_power_manager_v1 *>(
        wl_registry_bind(registry, name, &zwlr_output_power_manager_v1_interface, std::min(version, kManagerVersion)));
}

// Empty but needed: libwayland calls through every slot of the listener for which an event
// arrives.
void OutputPower::onGlobalRemoved(void *, wl_registry *, uint32_t) {}

void OutputPower::onMode(void *data, zwlr_output_power_v1 *, uint32_t mode)
{
    static_cast<OutputPower *>(data)->m_report(mode == ZWLR_OUTPUT_POWER_V1_MODE_ON);
}

// The output went, or another client controls its power: counted as on,
// and the object is of no more use.
void OutputPower::onFailed(void *data, zwlr_output_power_v1 *power)
{
    auto *self = static_cast<OutputPower *>(data);
    zwlr_output_power_v1_destroy(power);
    // Cleared so that the destructor does not destroy the same object twice.
    self->m_power = nullptr;
    self->m_report(true);
}

OutputPower::OutputPower(wl_display *display, wl_event_queue *queue, wl_output *output, Report report)
    : m_report(std::move(report))
{
    // The registry's events come to our queue only, through a wrapper.
    auto *displayWrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    // Must precede the registry request: a new proxy inherits the queue of its creator, so the
    // registry, the manager and the power object all end up on `queue`.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(displayWrapper), queue);
    wl_registry *registry = wl_display_get_registry(displayWrapper);
    wl_proxy_wrapper_destroy(displayWrapper);
    static const wl_registry_listener registryListener = {&OutputPower::onGlobal, &OutputPower::onGlobalRemoved};
    wl_registry_add_listener(registry, &registryListener, this);
    // Blocks until the announced globals have gone through onGlobal(); after that a null m_manager
    // means the protocol is not offered, and `report` is never called.
    wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    if (!m_manager)
        return;

    m_power = zwlr_output_power_manager_v1_get_output_power(m_manager, output);
    static const zwlr_output_power_v1_listener powerListener = {&OutputPower::onMode, &OutputPower::onFailed};
    // Nothing dispatches `queue` after this, so the first report comes from the caller's
    // dispatching, not from within the constructor.
    zwlr_output_power_v1_add_listener(m_power, &powerListener, this);
}

OutputPower::~OutputPower()
{
    // Null where no manager was found or onFailed() has already destroyed it.
    if (m_power)
        zwlr_output_power_v1_destroy(m_power);
    if (m_manager)
        zwlr_output_power_manager_v1_destroy(m_manager);
}
