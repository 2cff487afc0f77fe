#include "core/engine/engine_tick.h"

#include "core/engine/scripted_controller_library.h"
#include "core/input/recording_input_sink.h"
#include "tests/support/recording_log_sink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

struct SentKey {
    milliseconds at;
    std::string name;
};

// An engine on simulated time with one scripted controller (id 0) and a
// recording synthesiser. Ticks happen every 8 ms from t = 0.
class EngineTickTest : public ::testing::Test {
protected:
    EngineTickTest() {
        pads.connect(0, "Pad");
        recording->on_event = [this](const InputEvent& event) {
            for (const WindowsInput& record : recorded_windows_inputs(event)) {
                const auto* key = std::get_if<KeyboardInput>(&record);
                if (key && !(key->flags & key_flags::kKeyUp))
                    key_downs.push_back({clock, recorded_key_name(*key)});
                const auto* mouse = std::get_if<MouseInput>(&record);
                if (mouse && (mouse->flags & mouse_flags::kWheel))
                    wheels.push_back(mouse->mouse_data);
            }
        };
    }

    // Ticks at every 8 ms step up to and including `until`.
    void run_until(milliseconds until) {
        for (; clock <= until; clock += kTickSleep)
            engine.tick(clock);
    }
    void ticks(int count) {
        for (int i = 0; i < count; ++i, clock += kTickSleep)
            engine.tick(clock);
    }
    void button(GamepadButton b, bool pressed) { pads.set_button(0, b, pressed); }
    void axis(GamepadAxis a, std::optional<float> value) { pads.set_axis(0, a, value); }
    void layer_shift(bool held) { axis(GamepadAxis::LeftTrigger, held ? 0.7f : 0.0f); }
    // Presses on the next tick and releases on the one after.
    void tap(GamepadButton b) {
        button(b, true);
        ticks(1);
        button(b, false);
        ticks(1);
    }

    ControllerState state() const { return shared.read_controller_state(); }
    std::vector<milliseconds> times_of(std::string_view name) const {
        std::vector<milliseconds> times;
        for (const SentKey& key : key_downs) {
            if (key.name == name)
                times.push_back(key.at);
        }
        return times;
    }
    std::vector<std::string> names_sent() const {
        std::vector<std::string> names;
        for (const SentKey& key : key_downs)
            names.push_back(key.name);
        return names;
    }

    ScriptedControllerLibrary pads;
    EngineShared shared;
    std::shared_ptr<InputRecording> recording = std::make_shared<InputRecording>();
    test_support::RecordingLogSink log;
    EngineTick engine{pads, shared, recording_input_sink_factory(recording), log};
    milliseconds clock{0};
    std::vector<SentKey> key_downs;
    std::vector<std::int32_t> wheels;
};

TEST_F(EngineTickTest, ShortWestHoldSendsNothing) {
    button(GamepadButton::West, true);
    run_until(336ms);
    EXPECT_NEAR(state().interrupt_hold_progress, 336.0 / 350.0, 1e-5);
    button(GamepadButton::West, false);
    run_until(1000ms);
    EXPECT_TRUE(key_downs.empty());
    EXPECT_EQ(state().action_sequence, 0u);
    EXPECT_EQ(state().interrupt_hold_progress, 0.0f);
}

TEST_F(EngineTickTest, LongWestHoldInterruptsOnceAt350Ms) {
    button(GamepadButton::West, true);
    run_until(176ms);
    EXPECT_NEAR(state().interrupt_hold_progress, 176.0 / 350.0, 1e-5);
    run_until(400ms);
    EXPECT_EQ(times_of("Control"), std::vector<milliseconds>{352ms});
    EXPECT_EQ(names_sent(), (std::vector<std::string>{"Control", "Unicode('c')"}));
    const ControllerState held = state();
    EXPECT_EQ(held.interrupt_hold_progress, 1.0f);
    ASSERT_EQ(held.action_events.size(), 1u);
    EXPECT_EQ(held.action_events[0].action, SemanticAction::Interrupt);
    EXPECT_EQ(held.action_events[0].layer, Layer::Base);
    EXPECT_TRUE(held.action_events[0].available);
    run_until(2000ms);
    EXPECT_EQ(state().action_sequence, 1u);
    EXPECT_EQ(state().interrupt_hold_progress, 1.0f);
    button(GamepadButton::West, false);
    ticks(1);
    EXPECT_EQ(state().interrupt_hold_progress, 0.0f);
}

TEST_F(EngineTickTest, LayerShiftDuringHoldCancelsAndBlocksUntilRelease) {
    button(GamepadButton::West, true);
    run_until(200ms);
    layer_shift(true);
    run_until(300ms);
    EXPECT_EQ(state().interrupt_hold_progress, 0.0f);
    layer_shift(false);
    run_until(1000ms);
    EXPECT_EQ(state().interrupt_hold_progress, 0.0f);
    EXPECT_EQ(state().action_sequence, 0u);
    button(GamepadButton::West, false);
    ticks(1);
    button(GamepadButton::West, true);
    ticks(46); // 368 ms of holding
    EXPECT_EQ(state().action_sequence, 1u);
}

TEST_F(EngineTickTest, WestInTheCommandLayerIsSafeRecoveryOnPress) {
    layer_shift(true);
    ticks(1);
    button(GamepadButton::West, true);
    ticks(1);
    ASSERT_EQ(state().action_events.size(), 1u);
    const ActionEvent event = state().action_events[0];
    EXPECT_EQ(event.action, SemanticAction::SafeRecovery);
    EXPECT_EQ(event.layer, Layer::Command);
    EXPECT_FALSE(event.available);
    EXPECT_EQ(event.unavailable_reason, "No safe direct recovery binding");
    // Letting go of the trigger while west is still held starts no hold.
    layer_shift(false);
    ticks(100);
    EXPECT_EQ(state().action_sequence, 1u);
    EXPECT_TRUE(key_downs.empty());
}

TEST_F(EngineTickTest, HeldDpadRepeatsAfter400MsThenEvery70Ms) {
    button(GamepadButton::DpadDown, true);
    run_until(1000ms);
    EXPECT_EQ(times_of("DownArrow"),
              (std::vector<milliseconds>{0ms, 400ms, 472ms, 544ms, 616ms, 688ms, 760ms, 832ms,
                                         904ms, 976ms}));
    EXPECT_EQ(state().action_sequence, 1u); // successful repeats are not recorded
}

TEST_F(EngineTickTest, LayerShiftDuringRepeatChangesTheRepeatedAction) {
    button(GamepadButton::DpadUp, true);
    run_until(440ms);
    layer_shift(true);
    run_until(550ms);
    EXPECT_EQ(names_sent(),
              (std::vector<std::string>{"UpArrow", "UpArrow", "Home", "Home"})); // line_start
    EXPECT_EQ(state().action_sequence, 1u);
    EXPECT_TRUE(state().layer_active);
}

TEST_F(EngineTickTest, ProfileChangeStopsRepeatsUntilPressedAgain) {
    button(GamepadButton::DpadLeft, true);
    run_until(300ms);
    shared.set_active_profile(Profile::Gemini);
    run_until(1000ms);
    EXPECT_EQ(times_of("LeftArrow"), std::vector<milliseconds>{0ms});
    button(GamepadButton::DpadLeft, false);
    ticks(1);
    button(GamepadButton::DpadLeft, true);
    ticks(1);
    EXPECT_EQ(times_of("LeftArrow").size(), 2u);
    EXPECT_EQ(state().action_events.back().profile, Profile::Gemini);
}

TEST_F(EngineTickTest, FailedRepeatsAreRecorded) {
    button(GamepadButton::DpadDown, true);
    run_until(200ms);
    recording->failing_key = "DownArrow";
    run_until(480ms);
    const ControllerState s = state();
    ASSERT_EQ(s.action_events.size(), 3u); // the press, and the repeats at 400 and 472 ms
    EXPECT_TRUE(s.action_events[0].available);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_FALSE(s.action_events[i].available);
        EXPECT_EQ(s.action_events[i].unavailable_reason,
                  "Keyboard input failed for DownArrow: injected failure");
    }
    EXPECT_EQ(s.last_action_unavailable_reason,
              "Keyboard input failed for DownArrow: injected failure");
}

TEST_F(EngineTickTest, UnavailableActionsAreRecordedOnceAndNeverSent) {
    shared.set_active_profile(Profile::Terminal); // variant unknown
    layer_shift(true);
    button(GamepadButton::DpadUp, true); // line_start needs a shell
    run_until(1000ms);
    EXPECT_TRUE(key_downs.empty());
    EXPECT_EQ(recording->creation_attempts, 0);
    const ControllerState s = state();
    ASSERT_EQ(s.action_events.size(), 1u);
    EXPECT_EQ(s.last_action, "line_start");
    EXPECT_FALSE(s.last_action_available);
    EXPECT_EQ(s.last_action_unavailable_reason, "Select a Terminal shell in Settings first");
}

TEST_F(EngineTickTest, DisabledEngineFiresNothingAndReenablingNeedsANewPress) {
    shared.set_enabled(false);
    button(GamepadButton::South, true);
    layer_shift(true);
    ticks(10);
    EXPECT_EQ(state().action_sequence, 0u);
    EXPECT_FALSE(state().layer_active);
    EXPECT_TRUE(state().buttons.at("south")); // the record keeps updating
    layer_shift(false);
    shared.set_enabled(true);
    ticks(10);
    EXPECT_EQ(state().action_sequence, 0u);
    button(GamepadButton::South, false);
    ticks(1);
    button(GamepadButton::South, true);
    ticks(1);
    EXPECT_EQ(names_sent(), std::vector<std::string>{"Return"});
}

// The record says which profile the engine uses and why, as it changes.
TEST_F(EngineTickTest, TheRecordCarriesTheProfileAndWhy) {
    ticks(1);
    EXPECT_EQ(state().active_profile, Profile::Claude);
    EXPECT_EQ(state().profile_reason, "");
    ASSERT_TRUE(
        shared.follow_profile(Profile::Codex, "Following: Codex in xterm", shared.hand_choices()));
    ticks(1);
    EXPECT_EQ(state().active_profile, Profile::Codex);
    EXPECT_EQ(state().profile_reason, "Following: Codex in xterm");
    shared.set_active_profile(Profile::Gemini);
    ticks(1);
    EXPECT_EQ(state().active_profile, Profile::Gemini);
    EXPECT_EQ(state().profile_reason, "Chosen by hand");
}

// With the app's own window focused, presses light and layers switch on
// screen, but nothing reaches any window and nothing is recorded; once the
// focus leaves, a new press is sent again.
TEST_F(EngineTickTest, PreviewLightsButSendsNothingUntilTheFocusLeaves) {
    shared.set_preview(true);
    tap(GamepadButton::South);
    button(GamepadButton::DpadUp, true);
    ticks(100); // past the auto-repeat delay
    button(GamepadButton::DpadUp, false);
    button(GamepadButton::West, true);
    ticks(60); // past the interrupt hold
    EXPECT_FLOAT_EQ(state().interrupt_hold_progress, 1.0f);
    button(GamepadButton::West, false);
    axis(GamepadAxis::RightY, 1.0f);
    layer_shift(true);
    ticks(40);
    EXPECT_TRUE(state().layer_active);
    EXPECT_TRUE(state().preview);
    EXPECT_TRUE(names_sent().empty());
    EXPECT_TRUE(wheels.empty());
    EXPECT_EQ(state().action_sequence, 0u);

    // A button held while the focus moves away fires only when pressed anew.
    layer_shift(false);
    axis(GamepadAxis::RightY, std::nullopt);
    button(GamepadButton::East, true);
    ticks(2);
    shared.set_preview(false);
    ticks(2);
    EXPECT_FALSE(state().preview);
    EXPECT_TRUE(names_sent().empty());
    button(GamepadButton::East, false);
    ticks(1);
    tap(GamepadButton::South);
    EXPECT_EQ(names_sent(), std::vector<std::string>{"Return"});
}

TEST_F(EngineTickTest, LayerShiftHysteresisAndStrictThresholds) {
    struct Step {
        const char* desc;
        float trigger;
        bool want_layer;
    };
    const Step steps[] = {
        {"resting at 0.5", 0.5f, false}, {"exactly 0.6", 0.6f, false},
        {"pushed to 0.7", 0.7f, true},   {"held at 0.4", 0.4f, true},
        {"down to 0.35", 0.35f, false},  {"0.5 again", 0.5f, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.desc);
        axis(GamepadAxis::LeftTrigger, step.trigger);
        ticks(1);
        EXPECT_EQ(state().layer_active, step.want_layer);
    }
    EXPECT_EQ(state().action_sequence, 0u); // the layer shift never records anything
}

TEST_F(EngineTickTest, StickDirectionsUseTheSameThresholds) {
    axis(GamepadAxis::LeftY, 0.6f);
    ticks(1);
    EXPECT_TRUE(key_downs.empty());
    axis(GamepadAxis::LeftY, -0.61f); // down: page_down
    ticks(1);
    axis(GamepadAxis::LeftX, 0.9f); // right: line_end
    ticks(1);
    EXPECT_EQ(names_sent(), (std::vector<std::string>{"PageDown", "End"}));
}

// The Trigger Threshold scales the layer trigger's press and hold pair; the
// starting 0.5 keeps 0.6 / 0.35.
TEST_F(EngineTickTest, TriggerThresholdScalesTheLayerTrigger) {
    struct Case {
        const char* desc;
        float threshold;
        std::vector<std::pair<float, bool>> steps; // trigger value, layer wanted
    };
    const Case cases[] = {
        {"0.5: the fixed pair",
         0.5f,
         {{0.6f, false}, {0.61f, true}, {0.36f, true}, {0.35f, false}}},
        {"0.8: a deeper press, a higher hold",
         0.8f,
         {{0.7f, false}, {0.95f, false}, {0.97f, true}, {0.57f, true}, {0.55f, false}}},
        {"0.9: a full pull still presses", 0.9f, {{0.94f, false}, {1.0f, true}, {0.62f, false}}},
        {"0.1: a light touch",
         0.1f,
         {{0.11f, false}, {0.13f, true}, {0.08f, true}, {0.06f, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        shared.set_input_tuning(InputTuning{.trigger_threshold = c.threshold});
        axis(GamepadAxis::LeftTrigger, 0.0f);
        ticks(1);
        for (const auto& [value, want_layer] : c.steps) {
            SCOPED_TRACE(value);
            axis(GamepadAxis::LeftTrigger, value);
            ticks(1);
            EXPECT_EQ(state().layer_active, want_layer);
        }
    }
}

// A stick deflected less than the dead zone, measured over both its axes,
// reads as centred: it neither scrolls nor keeps a direction held.
TEST_F(EngineTickTest, StickDeadzoneCentresSmallDeflections) {
    struct Case {
        const char* desc;
        float deadzone;
        float right_x;
        float right_y;
        bool want_scroll;
        int want_page_downs; // left stick down at 0.7, eased to 0.45, pushed to 0.7 again
    };
    const Case cases[] = {
        {"starting 0.15: as without a dead zone", 0.15f, 0.0f, 0.45f, true, 1},
        {"none", 0.0f, 0.0f, 0.45f, true, 1},
        {"0.5 centres a 0.45 deflection", 0.5f, 0.0f, 0.45f, false, 2},
        {"0.5 measured radially", 0.5f, 0.3f, 0.45f, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        shared.set_input_tuning(InputTuning{.stick_deadzone = c.deadzone});
        wheels.clear();
        key_downs.clear();
        axis(GamepadAxis::RightX, c.right_x);
        axis(GamepadAxis::RightY, c.right_y);
        ticks(100);
        EXPECT_EQ(!wheels.empty(), c.want_scroll);
        axis(GamepadAxis::RightX, 0.0f);
        axis(GamepadAxis::RightY, 0.0f);
        for (float y : {-0.7f, -0.45f, -0.7f, 0.0f}) {
            axis(GamepadAxis::LeftY, y);
            ticks(1);
        }
        EXPECT_EQ(std::ssize(times_of("PageDown")), c.want_page_downs);
    }
}

TEST_F(EngineTickTest, ScrollRates) {
    struct Case {
        const char* desc;
        float right_y;
        int ticks;
        std::vector<std::int32_t> want;
    };
    const Case cases[] = {
        {"full up: one step up every 4 ticks", 1.0f, 16, {120, 120, 120, 120}},
        {"full down", -1.0f, 8, {-120, -120}},
        {"0.19 is inside the dead zone", 0.19f, 500, {}},
        {"NaN reads as no deflection", std::numeric_limits<float>::quiet_NaN(), 50, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        wheels.clear();
        axis(GamepadAxis::RightY, c.right_y);
        ticks(c.ticks);
        EXPECT_EQ(wheels, c.want);
        axis(GamepadAxis::RightY, std::nullopt);
    }
}

TEST_F(EngineTickTest, DeadZoneDoesNotAccumulateAndInactivityResets) {
    axis(GamepadAxis::RightY, 0.19f);
    ticks(1000);
    axis(GamepadAxis::RightY, 1.0f);
    ticks(3); // 0.75 of a step
    EXPECT_TRUE(wheels.empty());
    shared.set_enabled(false);
    ticks(1);
    shared.set_enabled(true);
    ticks(3);
    EXPECT_TRUE(wheels.empty());
    ticks(1);
    EXPECT_EQ(wheels, std::vector<std::int32_t>{120});
}

TEST_F(EngineTickTest, HalfDeflectionScrollsAtAQuarterOfTheRate) {
    axis(GamepadAxis::RightY, -0.6f); // ((0.6 - 0.2) / 0.8)^2 = 0.25 of full speed
    ticks(160);
    EXPECT_GE(wheels.size(), 9u);
    EXPECT_LE(wheels.size(), 10u);
    for (std::int32_t amount : wheels)
        EXPECT_EQ(amount, -120);
}

TEST_F(EngineTickTest, ScrollFailuresArePrintedWithTheMouseEmoji) {
    recording->creation_unavailable = true;
    axis(GamepadAxis::RightY, 1.0f);
    ticks(4);
    ASSERT_FALSE(log.error_lines.empty());
    EXPECT_EQ(log.error_lines.back(),
              "\U0001F5B1\uFE0F Keyboard input is unavailable. Retrying shortly.");
}

TEST_F(EngineTickTest, RingKeepsTheNewest32Events) {
    for (int i = 0; i < 33; ++i)
        tap(GamepadButton::East);
    const ControllerState s = state();
    EXPECT_EQ(s.action_sequence, 33u);
    ASSERT_EQ(s.action_events.size(), 32u);
    EXPECT_EQ(s.action_events.front().sequence, 2u);
    EXPECT_EQ(s.action_events.back().sequence, 33u);
    EXPECT_EQ(s.last_action, "correct");
    EXPECT_TRUE(s.last_action_available);
}

TEST_F(EngineTickTest, ProfilePickerIsRecordedAndSendsNothing) {
    layer_shift(true);
    ticks(1);
    tap(GamepadButton::Start);
    const ControllerState s = state();
    ASSERT_EQ(s.action_events.size(), 1u);
    EXPECT_EQ(s.action_events[0].action, SemanticAction::ProfilePicker);
    EXPECT_TRUE(s.action_events[0].available);
    EXPECT_EQ(s.action_events[0].layer, Layer::Command);
    EXPECT_TRUE(recording->events.empty());
    EXPECT_EQ(recording->creation_attempts, 0);
}

TEST_F(EngineTickTest, UnavailableKeyboardIsRetriedAfterTwoSeconds) {
    recording->creation_unavailable = true;
    tap(GamepadButton::South); // t = 0: first attempt fails
    run_until(992ms);
    tap(GamepadButton::South); // t = 1000: inside the gate
    run_until(1992ms);
    recording->creation_unavailable = false;
    tap(GamepadButton::South); // t = 2000: exactly 2 s, still inside
    run_until(2000ms);
    tap(GamepadButton::South); // t = 2016: a new attempt succeeds
    const ControllerState s = state();
    ASSERT_EQ(s.action_events.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(s.action_events[i].available);
        EXPECT_EQ(s.action_events[i].unavailable_reason,
                  "Keyboard input is unavailable. Retrying shortly.");
    }
    EXPECT_TRUE(s.action_events[3].available);
    EXPECT_EQ(recording->creation_attempts, 2);
    EXPECT_EQ(names_sent(), std::vector<std::string>{"Return"});
}

TEST_F(EngineTickTest, EventsCarryProfileModeAndLayer) {
    shared.set_active_profile(Profile::Claude);
    shared.set_adapter_mode(Profile::Claude, AdapterMode::Optimized);
    layer_shift(true);
    ticks(1);
    tap(GamepadButton::South);
    const ActionEvent event = state().action_events.at(0);
    EXPECT_EQ(event.action, SemanticAction::Newline);
    EXPECT_EQ(event.adapter_mode, AdapterMode::Optimized);
    EXPECT_EQ(event.layer, Layer::Command);
    EXPECT_EQ(names_sent(), (std::vector<std::string>{"Alt", "Shift", "Unicode('n')"}));
}

// In xterm, whose Alt turns letters into 8-bit characters, Claude's
// Alt+Shift+n goes out as Escape, Shift+n; the foreground window is asked
// only for bindings with Alt around a character.
TEST_F(EngineTickTest, AltChordsOfCharactersGetEscapeFirstInXterm) {
    std::string foreground = "xterm";
    int asked = 0;
    engine.set_foreground_executable([&]() -> std::optional<std::string> {
        ++asked;
        return foreground;
    });
    shared.set_active_profile(Profile::Claude);
    shared.set_adapter_mode(Profile::Claude, AdapterMode::Optimized);
    layer_shift(true);
    ticks(1);
    tap(GamepadButton::South);
    EXPECT_EQ(names_sent(), (std::vector<std::string>{"Escape", "Shift", "Unicode('n')"}));

    foreground = "lxterminal";
    key_downs.clear();
    tap(GamepadButton::South);
    EXPECT_EQ(names_sent(), (std::vector<std::string>{"Alt", "Shift", "Unicode('n')"}));
    EXPECT_EQ(asked, 2);

    shared.set_active_profile(Profile::Codex);
    shared.set_adapter_mode(Profile::Codex, AdapterMode::Optimized);
    foreground = "xterm";
    key_downs.clear();
    tap(GamepadButton::South);
    EXPECT_EQ(names_sent(), (std::vector<std::string>{"Escape", "Shift", "Unicode('n')"}));
    EXPECT_EQ(asked, 3);

    layer_shift(false);
    ticks(1);
    key_downs.clear();
    tap(GamepadButton::South);
    EXPECT_EQ(names_sent(), (std::vector<std::string>{"Return"}));
    EXPECT_EQ(asked, 3) << "Return needs no window";
}

TEST_F(EngineTickTest, LosingTheControllerPublishesDefaultsAndKeepsEvents) {
    tap(GamepadButton::South);
    pads.disconnect(0);
    ticks(1);
    const ControllerState s = state();
    EXPECT_FALSE(s.connected);
    EXPECT_EQ(s.name, "No controller");
    EXPECT_TRUE(s.buttons.empty());
    EXPECT_EQ(s.action_sequence, 1u);
    EXPECT_EQ(s.action_events.size(), 1u);
    EXPECT_EQ(log.info_lines,
              (std::vector<std::string>{"🎮 Controller connected: GamepadId(0)",
                                        "🎮 Controller disconnected: GamepadId(0)"}));
}

} // namespace
} // namespace kestrelon

namespace kestrelon {
namespace {

TEST_F(EngineTickTest, TicksSlowlyOnlyWhileNoControllerIsConnected) {
    ticks(1);
    EXPECT_EQ(engine.sleep_after_tick(), kTickSleep);
    pads.disconnect(0);
    ticks(1);
    EXPECT_EQ(engine.sleep_after_tick(), kIdleTickSleep);
    EXPECT_LE(kIdleTickSleep, 100ms) << "a controller plugged in is picked up within 100 ms";
    pads.connect(1, "Second Pad");
    ticks(1);
    EXPECT_EQ(engine.sleep_after_tick(), kTickSleep);
}

} // namespace
} // namespace kestrelon
