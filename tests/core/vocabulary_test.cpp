#include "core/vocabulary.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(Vocabulary, IdsRoundTripExactly) {
    for (Profile profile : kAllProfiles)
        EXPECT_EQ(parse_profile(to_string(profile)), profile);
    for (TerminalVariant variant : kAllTerminalVariants)
        EXPECT_EQ(parse_terminal_variant(to_string(variant)), variant);
    for (EngineInput input : kAllEngineInputs)
        EXPECT_EQ(parse_engine_input(to_string(input)), input);
    for (std::size_t i = 0; i < kSemanticActionCount; ++i) {
        auto action = static_cast<SemanticAction>(i);
        EXPECT_EQ(parse_semantic_action(to_string(action)), action);
    }
}

TEST(Vocabulary, ParsingIsCaseSensitiveAndUntrimmed) {
    for (const char* text : {"Claude", " claude", "claude ", "CLAUDE", "", "term"})
        EXPECT_FALSE(parse_profile(text)) << text;
    for (const char* text : {"Bash", "ps", "pwsh", "zsh ", "Unknown"})
        EXPECT_FALSE(parse_terminal_variant(text)) << text;
}

TEST(Vocabulary, DefaultBindingTable) {
    struct Case {
        EngineInput input;
        SemanticAction base;
        SemanticAction command;
    };
    using enum SemanticAction;
    const Case cases[] = {
        {EngineInput::South, Submit, Newline},
        {EngineInput::West, Interrupt, SafeRecovery},
        {EngineInput::Start, CommandMenu, ProfilePicker},
        {EngineInput::LeftTrigger, LayerShift, LayerShift},
        {EngineInput::DpadLeft, CursorLeft, WordLeft},
        {EngineInput::LeftStickRight, LineEnd, LineEnd},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(action_for(c.input, Layer::Base), c.base) << to_string(c.input);
        EXPECT_EQ(action_for(c.input, Layer::Command), c.command) << to_string(c.input);
    }
    EXPECT_FALSE(auto_repeats(EngineInput::Select));
    EXPECT_TRUE(auto_repeats(EngineInput::DpadUp));
    EXPECT_TRUE(auto_repeats(EngineInput::LeftStickRight));
}

} // namespace
} // namespace kestrelon
