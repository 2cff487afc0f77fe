#include "tests/core/commands/command_fixture.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

using Kind = CommandOutcome::Kind;
using Events = std::vector<std::string>;

class DirectInputTest : public testing::CommandFixture {};

TEST_F(DirectInputTest, SynthesizeKey) {
    struct Case {
        const char* desc;
        std::string key;
        std::vector<std::string> modifiers;
        Events want;
    };
    const Case cases[] = {
        {"letter is lower-cased", "A", {}, {"Unicode('a') down", "Unicode('a') up"}},
        {"trimmed name", " Enter ", {}, {"Return down", "Return up"}},
        {"alias", "ArrowLeft", {}, {"LeftArrow down", "LeftArrow up"}},
        {"modifiers in order, released in reverse",
         "v",
         {"Shift", " CTRL "},
         {"Shift down", "Control down", "Unicode('v') down", "Unicode('v') up", "Control up",
          "Shift up"}},
        {"duplicate modifiers",
         "x",
         {"alt", "option"},
         {"Alt down", "Alt down", "Unicode('x') down", "Unicode('x') up", "Alt up", "Alt up"}},
        {"meta aliases",
         "pagedown",
         {"cmd"},
         {"Meta down", "PageDown down", "PageDown up", "Meta up"}},
        {"empty modifier list", "tab", {}, {"Tab down", "Tab up"}},
        {"punctuation", "/", {}, {"Unicode('/') down", "Unicode('/') up"}},
    };
    for (const Case& c : cases) {
        input->events.clear();
        CommandOutcome outcome =
            run("synthesize_key", Json{{"key", c.key}, {"modifiers", c.modifiers}});
        EXPECT_EQ(outcome.kind, Kind::Ok) << c.desc << ": " << outcome.value;
        EXPECT_EQ(outcome.value, nullptr) << c.desc;
        EXPECT_EQ(testing::key_events(*input), c.want) << c.desc;
    }
}

TEST_F(DirectInputTest, NamesAreResolvedBeforeAnythingIsSent) {
    struct Case {
        const char* desc;
        const char* command;
        Json arguments;
        std::string want;
    };
    const Case cases[] = {
        {"function keys are not in the table", "synthesize_key",
         Json{{"key", "F5"}, {"modifiers", Json::array()}}, "Unknown key: F5"},
        {"key echoed as sent", "synthesize_key",
         Json{{"key", " Pause "}, {"modifiers", Json::array()}}, "Unknown key:  Pause "},
        {"empty key", "synthesize_key", Json{{"key", ""}, {"modifiers", Json::array()}},
         "Unknown key: "},
        {"unknown modifier after a good one", "synthesize_key",
         Json{{"key", "a"}, {"modifiers", {"shift", " Hyper "}}}, "Unknown modifier: hyper"},
        {"unknown button", "synthesize_mouse_click", Json{{"button", " Back"}},
         "Unknown mouse button: back"},
    };
    for (const Case& c : cases) {
        const Observed before = observe();
        CommandOutcome outcome = run(c.command, c.arguments);
        EXPECT_EQ(outcome.kind, Kind::Failed) << c.desc;
        EXPECT_EQ(outcome.value, c.want) << c.desc;
        EXPECT_EQ(input->creation_attempts, 0) << c.desc;
        expect_unchanged(before, c.desc);
    }
}

TEST_F(DirectInputTest, SynthesiserFailures) {
    struct Case {
        const char* desc;
        bool unavailable;
        std::optional<std::string> failing_key;
        const char* command;
        Json arguments;
        std::string want;
        Events want_events;
    };
    const Case cases[] = {
        {"modifier press fails: nothing held afterwards",
         false,
         "Control",
         "synthesize_key",
         Json{{"key", "c"}, {"modifiers", {"shift", "ctrl"}}},
         "Failed to press modifier: injected failure",
         {"Shift down", "Shift up"}},
        {"key fails: modifiers released all the same",
         false,
         "Unicode('c')",
         "synthesize_key",
         Json{{"key", "c"}, {"modifiers", {"ctrl"}}},
         "Failed to synthesize key: injected failure",
         {"Control down", "Control up"}},
        {"no synthesiser for a key",
         true,
         std::nullopt,
         "synthesize_key",
         Json{{"key", "c"}, {"modifiers", Json::array()}},
         "Failed to synthesize key: input synthesis is unavailable",
         {}},
        {"no synthesiser for a move",
         true,
         std::nullopt,
         "synthesize_mouse_move",
         Json{{"dx", 1}, {"dy", 1}},
         "Failed to move mouse: input synthesis is unavailable",
         {}},
        {"no synthesiser for a click",
         true,
         std::nullopt,
         "synthesize_mouse_click",
         Json{{"button", "left"}},
         "Failed to click mouse button: input synthesis is unavailable",
         {}},
        {"no synthesiser for text",
         true,
         std::nullopt,
         "type_text",
         Json{{"text", "hi"}},
         "Failed to type text: input synthesis is unavailable",
         {}},
    };
    for (const Case& c : cases) {
        input->events.clear();
        input->creation_unavailable = c.unavailable;
        input->failing_key = c.failing_key;
        CommandOutcome outcome = run(c.command, c.arguments);
        EXPECT_EQ(outcome.kind, Kind::Failed) << c.desc;
        EXPECT_EQ(outcome.value, c.want) << c.desc;
        EXPECT_EQ(testing::key_events(*input), c.want_events) << c.desc;
    }
}

TEST_F(DirectInputTest, Mouse) {
    ASSERT_EQ(run("synthesize_mouse_move", Json{{"dx", -5}, {"dy", 12}}).kind, Kind::Ok);
    ASSERT_EQ(run("synthesize_mouse_click", Json{{"button", "Left"}}).kind, Kind::Ok);
    ASSERT_EQ(run("synthesize_mouse_click", Json{{"button", "middle"}}).kind, Kind::Ok);
    ASSERT_EQ(run("synthesize_mouse_click", Json{{"button", " RIGHT"}}).kind, Kind::Ok);
    const std::vector<MouseInput> events = input->mouse_events();
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0], (MouseInput{-5, 12, 0, mouse_flags::kMove}));
    const std::uint32_t want_flags[] = {mouse_flags::kLeftDown,   mouse_flags::kLeftUp,
                                        mouse_flags::kMiddleDown, mouse_flags::kMiddleUp,
                                        mouse_flags::kRightDown,  mouse_flags::kRightUp};
    for (std::size_t i = 0; i < std::size(want_flags); ++i) {
        EXPECT_EQ(events[i + 1].flags, want_flags[i]) << i;
        EXPECT_EQ(events[i + 1].extra_info, kInjectedMarker) << i;
    }
}

TEST_F(DirectInputTest, TypeText) {
    struct Case {
        const char* desc;
        std::string text;
        std::optional<Events> want_events; // nullopt: not checked here
        std::vector<std::string> want_log;
        std::optional<std::string> want_error;
    };
    const std::string x50(50, 'x');
    const Case cases[] = {
        {"line break is Enter",
         "a\nb",
         Events{"Unicode('a') down", "Unicode('a') up", "Return down", "Return up",
                "Unicode('b') down", "Unicode('b') up"},
         {"📝 Typing text: a\nb...", "📝 Text typed successfully"},
         std::nullopt},
        {"tab is the Tab key, CR a character",
         "\t\r",
         Events{"Tab down", "Tab up", "Unicode('\r') down", "Unicode('\r') up"},
         {"📝 Typing text: \t\r...", "📝 Text typed successfully"},
         std::nullopt},
        {"empty text",
         "",
         Events{},
         {"📝 Typing text: ...", "📝 Text typed successfully"},
         std::nullopt},
        {"only the first 50 characters are logged",
         std::string(120, 'x'),
         std::nullopt,
         {"📝 Typing text: " + x50 + "...", "📝 Text typed successfully"},
         std::nullopt},
        {"characters, not bytes",
         "éééé" + std::string(50, 'y'),
         std::nullopt,
         {"📝 Typing text: éééé" + std::string(46, 'y') + "...", "📝 Text typed successfully"},
         std::nullopt},
        {"NUL types nothing",
         std::string("ab\0c", 4),
         Events{},
         {"📝 Typing text: " + std::string("ab\0c", 4) + "..."},
         "Failed to type text: the text contained a null byte"},
    };
    for (const Case& c : cases) {
        input->events.clear();
        log.info_lines.clear();
        CommandOutcome outcome = run("type_text", Json{{"text", c.text}});
        if (c.want_error) {
            EXPECT_EQ(outcome.kind, Kind::Failed) << c.desc;
            EXPECT_EQ(outcome.value, *c.want_error) << c.desc;
        } else {
            EXPECT_EQ(outcome.kind, Kind::Ok) << c.desc << ": " << outcome.value;
        }
        if (c.want_events) {
            EXPECT_EQ(testing::key_events(*input), *c.want_events) << c.desc;
        }
        EXPECT_EQ(log.info_lines, c.want_log) << c.desc;
    }
}

TEST_F(DirectInputTest, TypedTextBecomesUnicodeUnits) {
    ASSERT_EQ(run("type_text", Json{{"text", "é🎮"}}).kind, Kind::Ok);
    std::vector<std::uint16_t> units;
    for (const KeyboardInput& event : input->keyboard_events()) {
        EXPECT_TRUE(event.flags & key_flags::kUnicode);
        if (!(event.flags & key_flags::kKeyUp))
            units.push_back(event.unicode_unit);
    }
    EXPECT_EQ(units, (std::vector<std::uint16_t>{0xE9, 0xD83C, 0xDFAE}));
    EXPECT_EQ(log.info_lines.front(), "📝 Typing text: é🎮...");
}

} // namespace
} // namespace kestrelon
