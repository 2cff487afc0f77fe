#include "core/engine/controller_state.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

TEST(ControllerStateJson, DefaultRecordIsNoController) {
    const Json json = to_json(ControllerState{});
    EXPECT_EQ(json.dump(),
              R"({"connected":false,"name":"No controller","battery":null,"buttons":{},)"
              R"("axes":{},"layer_active":false,"interrupt_hold_progress":0.0,)"
              R"("action_sequence":0,"last_action":null,"last_action_available":false,)"
              R"("last_action_unavailable_reason":null,"action_events":[],"preview":false,)"
              R"("active_profile":"claude","profile_reason":""})");
}

TEST(ControllerStateJson, FullRecordKeepsKeyOrderAndWritesNonFiniteAsNull) {
    ControllerState state;
    state.connected = true;
    state.name = "Pad";
    state.battery = 55;
    state.buttons = {{"south", true}, {"west", false}};
    state.axes = {{"left_x", 0.7f},
                  {"right_y", std::numeric_limits<float>::quiet_NaN()},
                  {"left_trigger", std::numeric_limits<float>::infinity()}};
    state.interrupt_hold_progress = std::numeric_limits<float>::quiet_NaN();
    state.action_sequence = 7;
    state.last_action = "submit";
    state.action_events.push_back(ActionEvent{7, SemanticAction::Submit, false,
                                              "Requires an empty prompt", Profile::Codex,
                                              AdapterMode::Optimized, Layer::Command});
    const Json json = to_json(state);
    EXPECT_EQ(keys_of(json), (std::vector<std::string>{
                                 "connected", "name", "battery", "buttons", "axes", "layer_active",
                                 "interrupt_hold_progress", "action_sequence", "last_action",
                                 "last_action_available", "last_action_unavailable_reason",
                                 "action_events", "preview", "active_profile", "profile_reason"}));
    EXPECT_EQ(json["battery"], 55);
    EXPECT_EQ(json["axes"]["left_x"], 0.7); // the float's shortest decimal form
    EXPECT_TRUE(json["axes"]["right_y"].is_null());
    EXPECT_TRUE(json["axes"]["left_trigger"].is_null());
    EXPECT_TRUE(json["interrupt_hold_progress"].is_null());
    EXPECT_EQ(json["buttons"].dump(), R"({"south":true,"west":false})");
    EXPECT_EQ(json["action_events"][0].dump(),
              R"({"sequence":7,"semanticAction":"submit","available":false,)"
              R"("unavailableReason":"Requires an empty prompt","profile":"codex",)"
              R"("adapterMode":"optimized","layer":"command"})");
}

TEST(ControllerStateJson, BatteryNeverExceedsOneHundred) {
    ControllerState state;
    state.battery = 250;
    EXPECT_EQ(to_json(state)["battery"], 100);
}

} // namespace
} // namespace kestrelon
