#include "core/engine/controller_snapshot.h"

#include "core/engine/scripted_controller_library.h"
#include "tests/support/recording_log_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrelon {
namespace {

TEST(ControllerEvents, ConnectAndDisconnectAreLoggedOthersConsumed) {
    ScriptedControllerLibrary pads;
    test_support::RecordingLogSink log;
    pads.connect(3, "Pad");
    pads.queue_other_event();
    pads.disconnect(3);
    drain_controller_events(pads, log);
    EXPECT_EQ(log.info_lines,
              (std::vector<std::string>{"🎮 Controller connected: GamepadId(3)",
                                        "🎮 Controller disconnected: GamepadId(3)"}));
    EXPECT_FALSE(pads.next_event());
}

TEST(ControllerSnapshot, NoControllerGivesDefaults) {
    ScriptedControllerLibrary pads;
    const ControllerState state = controller_state_from(take_controller_snapshot(pads));
    EXPECT_FALSE(state.connected);
    EXPECT_EQ(state.name, "No controller");
    EXPECT_FALSE(state.battery);
    EXPECT_TRUE(state.buttons.empty());
    EXPECT_TRUE(state.axes.empty());
}

TEST(ControllerSnapshot, LowestIdWinsAndTheNextTakesOver) {
    ScriptedControllerLibrary pads;
    pads.connect(5, "Second");
    pads.connect(2, "First");
    EXPECT_EQ(take_controller_snapshot(pads).name, "First");
    pads.disconnect(2);
    EXPECT_EQ(take_controller_snapshot(pads).name, "Second");
}

TEST(ControllerSnapshot, ButtonsAndSticks) {
    ScriptedControllerLibrary pads;
    pads.connect(0, "Pad");
    pads.set_button(0, GamepadButton::South, true);
    pads.set_button(0, GamepadButton::Start, true);
    pads.set_axis(0, GamepadAxis::LeftX, 0.25f);
    pads.set_axis(0, GamepadAxis::RightY, -1.0f);
    const ControllerState state = controller_state_from(take_controller_snapshot(pads));
    EXPECT_TRUE(state.connected);
    EXPECT_EQ(state.buttons.size(), kControllerButtonCount);
    EXPECT_TRUE(state.buttons.at("south"));
    EXPECT_TRUE(state.buttons.at("start"));
    EXPECT_FALSE(state.buttons.at("east"));
    EXPECT_EQ(state.axes.size(), 2u);
    EXPECT_FLOAT_EQ(state.axes.at("left_x"), 0.25f);
    EXPECT_FLOAT_EQ(state.axes.at("right_y"), -1.0f);
}

TEST(ControllerSnapshot, MissingButtonsReadAsReleased) {
    ScriptedControllerLibrary pads;
    pads.connect(0, "Pad").buttons.clear();
    const ControllerState state = controller_state_from(take_controller_snapshot(pads));
    EXPECT_EQ(state.buttons.size(), kControllerButtonCount);
    for (const auto& [name, pressed] : state.buttons)
        EXPECT_FALSE(pressed) << name;
}

TEST(ControllerSnapshot, DpadFallbacks) {
    struct Case {
        const char* desc;
        std::vector<GamepadButton> pressed;
        std::optional<float> hat_x, hat_y;
        bool up, down, left, right;
    };
    using B = GamepadButton;
    const Case cases[] = {
        {"buttons as they are", {B::DpadUp, B::DpadRight}, {}, {}, true, false, false, true},
        {"hat up", {}, {}, 1.0f, true, false, false, false},
        {"hat diagonal down-left", {}, -1.0f, -1.0f, false, true, true, false},
        {"hat within 0.5 is centred", {}, 0.5f, -0.5f, false, false, false, false},
        {"hat ignored on an axis whose buttons are pressed",
         {B::DpadDown},
         {},
         1.0f,
         false,
         true,
         false,
         false},
        {"unknown button as left", {B::Unknown}, {}, {}, false, false, true, false},
        {"mode button as down", {B::Mode}, {}, {}, false, true, false, false},
        {"mode down suppresses the hat on that axis",
         {B::Mode},
         {},
         1.0f,
         false,
         true,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        ScriptedControllerLibrary pads;
        pads.connect(0, "Pad");
        for (GamepadButton button : c.pressed)
            pads.set_button(0, button, true);
        pads.set_axis(0, GamepadAxis::DpadX, c.hat_x);
        pads.set_axis(0, GamepadAxis::DpadY, c.hat_y);
        const ControllerSnapshot snapshot = take_controller_snapshot(pads);
        EXPECT_EQ(snapshot.button(ControllerButton::DpadUp), c.up);
        EXPECT_EQ(snapshot.button(ControllerButton::DpadDown), c.down);
        EXPECT_EQ(snapshot.button(ControllerButton::DpadLeft), c.left);
        EXPECT_EQ(snapshot.button(ControllerButton::DpadRight), c.right);
    }
}

TEST(ControllerSnapshot, Triggers) {
    struct Case {
        const char* desc;
        std::optional<float> axis;
        std::optional<ButtonReading> button;
        std::optional<float> want;
    };
    const Case cases[] = {
        {"axis resting at -1 reads 0", -1.0f, {}, 0.0f},
        {"axis value", 0.7f, {}, 0.7f},
        {"axis wins over the analogue button", 0.3f, ButtonReading{true, 0.9f}, 0.3f},
        {"analogue button without axis", {}, ButtonReading{true, 0.8f}, 0.8f},
        {"neither", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        ScriptedControllerLibrary pads;
        ScriptedControllerLibrary::Pad& pad = pads.connect(0, "Pad");
        if (c.axis)
            pad.axes[GamepadAxis::LeftTrigger] = *c.axis;
        if (c.button)
            pad.buttons[GamepadButton::LeftTrigger2] = *c.button;
        const ControllerSnapshot snapshot = take_controller_snapshot(pads);
        EXPECT_EQ(snapshot.axis(ControllerAxis::LeftTrigger), c.want);
        EXPECT_FALSE(snapshot.axis(ControllerAxis::RightTrigger));
    }
}

TEST(ControllerSnapshot, Battery) {
    using K = ControllerPower::Kind;
    struct Case {
        ControllerPower power;
        std::optional<std::uint8_t> want;
    };
    const Case cases[] = {
        {{K::Unknown, {}}, {}},     {{K::Wired, {}}, {}},         {{K::Charged, {}}, 100},
        {{K::Discharging, 42}, 42}, {{K::Charging, 80}, 80},      {{K::Charging, {}}, {}},
        {{K::Discharging, -5}, 0},  {{K::Discharging, 140}, 100},
    };
    for (const Case& c : cases) {
        ScriptedControllerLibrary pads;
        pads.connect(0, "Pad", c.power);
        EXPECT_EQ(take_controller_snapshot(pads).battery, c.want);
    }
}

} // namespace
} // namespace kestrelon
