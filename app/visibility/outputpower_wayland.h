// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>

struct wl_display;
struct wl_event_queue;
struct wl_output;
struct wl_registry;
struct zwlr_output_power_manager_v1;
struct zwlr_output_power_v1;

// Whether the compositor has powered an output off, through the
// wlr-output-power-management protocol where it offers it (sway, Hyprland,
// river, Wayfire, labwc): a compositor need not stop a surface's frame
// callbacks when its output is off. Events arrive on `queue`, which the
// caller dispatches; `report` gets each change, from the first answer on.
// Its objects go before the queue does.
class OutputPower
{
public:
    using Report = std::function<void(bool on)>;

    OutputPower(wl_display *display, wl_event_queue *queue, wl_output *output, Report report);
    ~OutputPower();

    OutputPower(const OutputPower &) = delete;
    OutputPower &operator=(const OutputPower &) = delete;

private:
    static void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version);
    static void onGlobalRemoved(void *data, wl_registry *registry, uint32_t name);
    static void onMode(void *data, zwlr_output_power_v1 *power, uint32_t mode);
    static void onFailed(void *data, zwlr_output_power_v1 *power);

    Report m_report;
    zwlr_output_power_manager_v1 *m_manager = nullptr;
    zwlr_output_power_v1 *m_power = nullptr;
};
