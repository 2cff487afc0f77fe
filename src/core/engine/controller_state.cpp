#include "core/engine/controller_state.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace kestrelon {
namespace {

// Floats are written with their shortest decimal form (0.7f as 0.7, not
// 0.699999988079071); non-finite values are null.
Json float_json(float value) {
    if (!std::isfinite(value))
        return nullptr;
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    double widened = value;
    std::from_chars(digits, written.ptr, widened);
    return widened;
}

Json optional_text(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

// Known names first in vocabulary order, so the output is stable; any other
// key follows.
template <typename Name, std::size_t N, typename Value, typename Convert>
Json named_map_json(const std::unordered_map<std::string, Value>& map,
                    const std::array<Name, N>& known, Convert convert) {
    Json object = Json::object();
    std::size_t written = 0;
    for (Name name : known) {
        const auto found = map.find(std::string(to_string(name)));
        if (found == map.end())
            continue;
        object[found->first] = convert(found->second);
        ++written;
    }
    if (written == map.size())
        return object;
    for (const auto& [key, value] : map) {
        if (!object.contains(key))
            object[key] = convert(value);
    }
    return object;
}

constexpr auto kButtonOrder = [] {
    std::array<ControllerButton, kControllerButtonCount> order{};
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<ControllerButton>(i);
    return order;
}();

constexpr auto kAxisOrder = [] {
    std::array<ControllerAxis, kControllerAxisCount> order{};
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<ControllerAxis>(i);
    return order;
}();

} // namespace

Json to_json(const ActionEvent& event) {
    Json json = Json::object();
    json["sequence"] = event.sequence;
    json["semanticAction"] = to_string(event.action);
    json["available"] = event.available;
    json["unavailableReason"] = optional_text(event.unavailable_reason);
    json["profile"] = to_string(event.profile);
    json["adapterMode"] = to_string(event.adapter_mode);
    json["layer"] = to_string(event.layer);
    return json;
}

Json to_json(const ControllerState& state) {
    Json json = Json::object();
    json["connected"] = state.connected;
    json["name"] = state.name;
    json["battery"] = state.battery ? Json(std::min<int>(*state.battery, 100)) : Json(nullptr);
    json["buttons"] = named_map_json(state.buttons, kButtonOrder, [](bool b) { return Json(b); });
    json["axes"] = named_map_json(state.axes, kAxisOrder, float_json);
    json["layer_active"] = state.layer_active;
    json["interrupt_hold_progress"] = float_json(state.interrupt_hold_progress);
    json["action_sequence"] = state.action_sequence;
    json["last_action"] = optional_text(state.last_action);
    json["last_action_available"] = state.last_action_available;
    json["last_action_unavailable_reason"] = optional_text(state.last_action_unavailable_reason);
    Json events = Json::array();
    for (const ActionEvent& event : state.action_events)
        events.push_back(to_json(event));
    json["action_events"] = std::move(events);
    return json;
}

} // namespace kestrelon
