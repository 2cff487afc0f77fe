#pragma once

// Reading the controller once per tick: drain the library's events (logging
// controllers that come and go), then take a snapshot of the first
// connected controller.

#include "core/engine/controller_library.h"
#include "core/engine/controller_state.h"
#include "core/log_sink.h"
#include "core/vocabulary.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrelon {

// What the engine reads of one controller, typed; becomes the controller
// fields of the published ControllerState.
struct ControllerSnapshot {
    bool connected = false;
    std::string name{kNoControllerName};
    std::optional<std::uint8_t> battery;
    std::array<bool, kControllerButtonCount> buttons{};            // by ControllerButton
    std::array<std::optional<float>, kControllerAxisCount> axes{}; // by ControllerAxis

    bool button(ControllerButton b) const { return buttons[static_cast<std::size_t>(b)]; }
    std::optional<float> axis(ControllerAxis a) const { return axes[static_cast<std::size_t>(a)]; }

    bool operator==(const ControllerSnapshot&) const = default;
};

// Takes events until none is pending; prints "🎮 Controller connected: X" or
// "🎮 Controller disconnected: X" (information lines) for the two kinds.
void drain_controller_events(ControllerLibrary& library, LogSink& log);

// The first connected controller in ascending id order, or the defaults.
ControllerSnapshot take_controller_snapshot(ControllerLibrary& library);

// The record's controller fields from a snapshot; the engine-owned fields
// stay at their defaults. A disconnected snapshot gives empty maps.
ControllerState controller_state_from(const ControllerSnapshot& snapshot);

// Battery percentage from the library's power report: charging or
// discharging give their percentage (clamped to 0-100), charged 100, wired
// and unknown nullopt.
std::optional<std::uint8_t> battery_percent(const ControllerPower& power);

} // namespace kestrelon
