#pragma once

// The settings file's `stickDeadzone` and `triggerThreshold`: the Settings
// dialog's two sliders, which the start-up step restores into the engine and
// the page changes through "plugin:input|set_tuning".
//
// Stick Deadzone runs from 0 to 0.5 (starting at 0.15), Trigger Threshold
// from 0.1 to 0.9 (starting at 0.5). A stored value that is missing, not a
// number or out of its range gives that value's start.

#include "core/json.h"
#include "core/result.h"
#include "core/settings/settings_store.h"

#include <optional>
#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kStickDeadzoneKey = "stickDeadzone";
inline constexpr std::string_view kTriggerThresholdKey = "triggerThreshold";

struct InputTuning {
    float stick_deadzone = 0.15f;
    float trigger_threshold = 0.5f;

    bool operator==(const InputTuning&) const = default;
};

// The tuning to restore from the two stored values, each falling back on
// its own.
InputTuning restorable_input_tuning(const std::optional<Json>& stick_deadzone,
                                    const std::optional<Json>& trigger_threshold);

// The page's arguments {"stickDeadzone": N, "triggerThreshold": N}: both
// numbers within their ranges, else the error names the first one that is not.
Result<InputTuning> input_tuning_from_json(const Json& arguments);

// Checks the page's arguments, writes both values into `store` and saves it;
// the caller hands the answer to the engine, so that the engine never uses a
// tuning that did not reach the disk. Refused arguments change nothing; a
// failed save puts the store's memory back as it was.
Result<InputTuning> store_input_tuning(const Json& arguments, SettingsStore& store);

} // namespace kestrelon
