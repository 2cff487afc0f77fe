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

// Members are appended in record order without the lookup that
// operator[] does on an ordered object; the record is serialised for every
// 16 ms poll.
class ObjectBuilder {
public:
    explicit ObjectBuilder(std::size_t size) { members_.reserve(size); }
    ObjectBuilder& add(const char* key, Json value) {
        members_.emplace_back(key, std::move(value));
        return *this;
    }
    Json build() { return Json(std::move(members_)); }

private:
    Json::object_t members_;
};

} // namespace

Json to_json(const ActionEvent& event) {
    return ObjectBuilder(7)
        .add("sequence", event.sequence)
        .add("semanticAction", to_string(event.action))
        .add("available", event.available)
        .add("unavailableReason", optional_text(event.unavailable_reason))
        .add("profile", to_string(event.profile))
        .add("adapterMode", to_string(event.adapter_mode))
        .add("layer", to_string(event.layer))
        .build();
}

Json to_json(const ControllerState& state) {
    Json::array_t events;
    events.reserve(state.action_events.size());
    for (const ActionEvent& event : state.action_events)
        events.push_back(to_json(event));
    return ObjectBuilder(15)
        .add("connected", state.connected)
        .add("name", state.name)
        .add("battery", state.battery ? Json(std::min<int>(*state.battery, 100)) : Json(nullptr))
        .add("buttons", named_map_json(state.buttons, kButtonOrder, [](bool b) { return Json(b); }))
        .add("axes", named_map_json(state.axes, kAxisOrder, float_json))
        .add("layer_active", state.layer_active)
        .add("interrupt_hold_progress", float_json(state.interrupt_hold_progress))
        .add("action_sequence", state.action_sequence)
        .add("last_action", optional_text(state.last_action))
        .add("last_action_available", state.last_action_available)
        .add("last_action_unavailable_reason", optional_text(state.last_action_unavailable_reason))
        .add("action_events", Json(std::move(events)))
        .add("preview", state.preview)
        .add("active_profile", std::string(to_string(state.active_profile)))
        .add("profile_reason", state.profile_reason)
        .build();
}

} // namespace kestrelon
