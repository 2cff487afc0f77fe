#include "core/settings/input_tuning_setting.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>

namespace kestrelon {
namespace {

struct Range {
    std::string_view key;
    double lowest;
    double highest;
    std::string_view text;
};

constexpr Range kStickDeadzoneRange{kStickDeadzoneKey, 0.0, 0.5, "0 to 0.5"};
constexpr Range kTriggerThresholdRange{kTriggerThresholdKey, 0.1, 0.9, "0.1 to 0.9"};

std::optional<float> in_range(const Json* value, const Range& range) {
    if (!value || !value->is_number())
        return std::nullopt;
    const double number = value->get<double>();
    // NaN fails both comparisons and is refused with the rest.
    if (!(number >= range.lowest && number <= range.highest))
        return std::nullopt;
    return static_cast<float>(number);
}

const Json* stored(const std::optional<Json>& value) {
    return value ? &*value : nullptr;
}

const Json* member(const Json& arguments, std::string_view key) {
    if (!arguments.is_object())
        return nullptr;
    auto found = arguments.find(key);
    return found == arguments.end() ? nullptr : &*found;
}

} // namespace

InputTuning restorable_input_tuning(const std::optional<Json>& stick_deadzone,
                                    const std::optional<Json>& trigger_threshold) {
    const InputTuning start;
    return InputTuning{
        .stick_deadzone =
            in_range(stored(stick_deadzone), kStickDeadzoneRange).value_or(start.stick_deadzone),
        .trigger_threshold = in_range(stored(trigger_threshold), kTriggerThresholdRange)
                                 .value_or(start.trigger_threshold),
    };
}

Result<InputTuning> input_tuning_from_json(const Json& arguments) {
    InputTuning tuning;
    for (const auto& [range, field] :
         {std::pair{kStickDeadzoneRange, &InputTuning::stick_deadzone},
          std::pair{kTriggerThresholdRange, &InputTuning::trigger_threshold}}) {
        std::optional<float> value = in_range(member(arguments, range.key), range);
        if (!value)
            return fail(std::string(range.key) + " must be a number from " +
                        std::string(range.text));
        tuning.*field = *value;
    }
    return tuning;
}

Result<InputTuning> store_input_tuning(const Json& arguments, SettingsStore& store) {
    const InputTuning tuning = TRY(input_tuning_from_json(arguments));
    constexpr std::array kKeys{kStickDeadzoneKey, kTriggerThresholdKey};
    std::array<std::optional<Json>, kKeys.size()> before;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        before[i] = store.get(kKeys[i]);
        // The page's own numbers, so that the file reads 0.15 rather than the
        // float's 0.15000000596046448.
        store.set(std::string(kKeys[i]), *arguments.find(kKeys[i]));
    }
    if (Status saved = with_context(store.save(), "Could not save the input settings"); !saved) {
        // The engine keeps its tuning, so the memory does too: a later save of
        // another key must not write the refused values.
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            if (before[i])
                store.set(std::string(kKeys[i]), *before[i]);
            else
                store.erase(kKeys[i]);
        }
        return fail(saved.error());
    }
    return tuning;
}

} // namespace kestrelon
