#include "core/engine/engine_shared.h"

#include "core/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kestrelon {
namespace {

TEST(EngineShared, FreshStateInKeyOrder) {
    EngineShared shared;
    EXPECT_EQ(
        to_json(shared.read_engine_state()).dump(),
        R"({"enabled":true,"activeProfile":"claude","activeAdapterMode":"native",)"
        R"("terminalVariant":"unknown","availableProfiles":["claude","gemini","codex","terminal"]})");
}

TEST(EngineShared, AdapterModeFollowsTheActiveProfile) {
    EngineShared shared;
    shared.set_adapter_mode(Profile::Codex, AdapterMode::Optimized);
    EXPECT_EQ(shared.read_engine_state().active_adapter_mode, AdapterMode::Native);
    const EngineState codex = shared.set_active_profile(Profile::Codex);
    EXPECT_EQ(codex.active_profile, Profile::Codex);
    EXPECT_EQ(codex.active_adapter_mode, AdapterMode::Optimized);
}

TEST(EngineShared, TheLastModeSetDecidesTheFlag) {
    struct Case {
        AdapterMode before;
        AdapterMode mode;
        bool want;
    };
    const Case cases[] = {{AdapterMode::Native, AdapterMode::Optimized, true},
                          {AdapterMode::Optimized, AdapterMode::Native, false},
                          {AdapterMode::Optimized, AdapterMode::Optimized, true},
                          {AdapterMode::Native, AdapterMode::Native, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(to_string(c.before)) + " then " + std::string(to_string(c.mode)));
        EngineShared shared;
        shared.set_adapter_mode(Profile::Claude, c.before);
        shared.set_adapter_mode(Profile::Claude, c.mode);
        EXPECT_EQ(shared.snapshot_settings().is_optimized(Profile::Claude), c.want);
        EXPECT_FALSE(shared.snapshot_settings().is_optimized(Profile::Gemini));
    }
}

// The follower's choice never overrules a choice by hand it has not seen.
TEST(EngineShared, AFollowedProfileGivesWayToAChoiceByHand) {
    EngineShared shared;
    EXPECT_EQ(*shared.snapshot_settings().profile_reason, "");
    const std::uint64_t seen = shared.hand_choices();
    EXPECT_TRUE(shared.follow_profile(Profile::Codex, "Following: Codex in xterm", seen));
    EngineSettings settings = shared.snapshot_settings();
    EXPECT_EQ(settings.active_profile, Profile::Codex);
    EXPECT_EQ(*settings.profile_reason, "Following: Codex in xterm");

    shared.set_active_profile(Profile::Gemini);
    EXPECT_EQ(shared.hand_choices(), seen + 1);
    EXPECT_FALSE(shared.follow_profile(Profile::Terminal, "Following: Terminal in xterm", seen));
    settings = shared.snapshot_settings();
    EXPECT_EQ(settings.active_profile, Profile::Gemini);
    EXPECT_EQ(*settings.profile_reason, kChosenByHandText);

    EXPECT_TRUE(shared.follow_profile(Profile::Terminal, "Following: Terminal in xterm", seen + 1));
    EXPECT_EQ(shared.read_engine_state().active_profile, Profile::Terminal);
    // The same answer again keeps the very same reason: no new record.
    const auto reason = shared.snapshot_settings().profile_reason;
    EXPECT_TRUE(shared.follow_profile(Profile::Terminal, "Following: Terminal in xterm", seen + 1));
    EXPECT_EQ(shared.snapshot_settings().profile_reason, reason);
}

TEST(EngineShared, SettersReturnTheNewState) {
    EngineShared shared;
    EXPECT_FALSE(shared.set_enabled(false).enabled);
    EXPECT_EQ(shared.set_terminal_variant(TerminalVariant::Zsh).terminal_variant,
              TerminalVariant::Zsh);
    const EngineSettings settings = shared.snapshot_settings();
    EXPECT_FALSE(settings.enabled);
    EXPECT_EQ(settings.terminal_variant, TerminalVariant::Zsh);
}

TEST(EngineShared, ReadersSeeWholeRecords) {
    EngineShared shared;
    std::thread writer([&] {
        for (std::uint64_t i = 1; i <= 2000; ++i) {
            ControllerState state;
            state.action_sequence = i;
            state.name = "Pad " + std::to_string(i);
            shared.publish_controller_state(std::move(state));
        }
    });
    for (int i = 0; i < 2000; ++i) {
        const ControllerState state = shared.read_controller_state();
        if (state.action_sequence != 0) {
            EXPECT_EQ(state.name, "Pad " + std::to_string(state.action_sequence));
        }
    }
    writer.join();
    EXPECT_EQ(shared.read_controller_state().action_sequence, 2000u);
}

// The published text is the record's JSON, written once per changed record:
// the listener hears the current text at once and then only real changes.
TEST(EngineShared, PublishedTextFollowsOnlyChangedRecords) {
    EngineShared shared;
    std::vector<std::string> heard;
    shared.follow_controller_state_text([&](const std::string& text) { heard.push_back(text); });
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], json_text(to_json(ControllerState{})));

    ControllerState pad;
    pad.connected = true;
    pad.name = "Pad";
    pad.buttons = {{"south", true}, {"north", false}};
    pad.axes = {{"left_x", 0.5f}};
    const std::shared_ptr<const std::string> before = shared.read_controller_state_text();
    shared.publish_controller_state(pad);
    shared.publish_controller_state(pad); // the same record again: nothing new
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], json_text(to_json(pad)));
    EXPECT_EQ(*shared.read_controller_state_text(), heard[1]);
    EXPECT_EQ(*before, heard[0]); // a reader's copy outlives the next record

    const std::shared_ptr<const std::string> shared_text = shared.read_controller_state_text();
    shared.publish_controller_state(pad);
    EXPECT_EQ(shared.read_controller_state_text(), shared_text); // the very same text

    pad.buttons["south"] = false;
    shared.publish_controller_state(pad);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[2], json_text(to_json(pad)));
}

} // namespace
} // namespace kestrelon
