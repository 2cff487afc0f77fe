#include "tests/core/commands/command_fixture.h"

#include "core/text/utf8.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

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

// A clipboard writing what it is asked into one timeline with the keys and
// text sent: the offered text counts as pasted once a v goes down after the
// offer (with Ctrl held: the sink records every key it is sent).
struct ClipboardScript {
    std::vector<std::string> timeline;
    std::optional<std::string> content;
    bool offered = false;
    bool pasted = false;
    int opened = 0;
    std::optional<std::string> open_error;
    std::optional<std::string> save_error;
    bool window_ignores_paste = false;
};

class ScriptedClipboard final : public Clipboard {
public:
    explicit ScriptedClipboard(std::shared_ptr<ClipboardScript> script)
        : script_(std::move(script)) {}
    Status save() override {
        script_->timeline.push_back("save");
        if (script_->save_error)
            return fail(*script_->save_error);
        saved_ = script_->content;
        return {};
    }
    Status offer_for_one_paste(std::string_view text) override {
        script_->timeline.push_back("offer " + std::string(text));
        script_->offered = true;
        script_->pasted = false;
        return {};
    }
    Status wait_until_pasted(std::chrono::milliseconds) override {
        script_->timeline.push_back("wait");
        if (!script_->pasted || script_->window_ignores_paste)
            return fail("nobody asked for the text");
        return {};
    }
    Status restore() override {
        script_->timeline.push_back(saved_ ? "restore " + *saved_ : "restore nothing");
        script_->content = saved_;
        script_->offered = false;
        return {};
    }

private:
    std::shared_ptr<ClipboardScript> script_;
    std::optional<std::string> saved_;
};

class PasteTest : public DirectInputTest {
protected:
    PasteTest() {
        script->content = std::string("the user's");
        arm();
    }

    // A fresh dispatcher over `input` and `script`.
    void arm() {
        input->layout_only = true; // a US layout that sends nothing else
        input->on_event = [script = script](const InputEvent& event) {
            if (const auto* text = std::get_if<TextInput>(&event)) {
                std::string typed = "type ";
                append_utf8(typed, text->character);
                script->timeline.push_back(typed);
            } else if (const auto* key = std::get_if<KeyInput>(&event)) {
                script->timeline.push_back(synthesiser_key_name(key->key) +
                                           (key->down ? " down" : " up"));
                if (key->down && key->key == Key::character_key(U'v') && script->offered)
                    script->pasted = true;
            }
        };
        clipboards = [script = script]() -> Result<std::unique_ptr<Clipboard>> {
            ++script->opened;
            if (script->open_error)
                return fail(*script->open_error);
            return std::make_unique<ScriptedClipboard>(script);
        };
        make_dispatcher(nullptr);
    }

    std::shared_ptr<ClipboardScript> script = std::make_shared<ClipboardScript>();
};

using Timeline = std::vector<std::string>;

const Timeline kCtrlShiftV{"Control down",    "Shift down", "Unicode('v') down",
                           "Unicode('v') up", "Shift up",   "Control up"};
const Timeline kCtrlV{"Control down", "Unicode('v') down", "Unicode('v') up", "Control up"};

Timeline paste_of(const std::string& text, const Timeline& keys) {
    Timeline steps{"offer " + text};
    steps.insert(steps.end(), keys.begin(), keys.end());
    steps.push_back("wait");
    return steps;
}

Timeline joined(std::initializer_list<Timeline> parts) {
    Timeline all;
    for (const Timeline& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(PasteTest, TextTheLayoutLacksIsPastedWithTheWindowsKeysAndTheClipboardGoesBack) {
    struct Case {
        const char* desc;
        std::optional<ForegroundWindow> window;
        std::optional<std::string> users;
        std::string text;
        Timeline want;
    };
    const std::string users = "the user's";
    const Case cases[] = {
        {"a terminal takes Ctrl+Shift+V", ForegroundWindow{"logtty", "foot"}, users, "hé!",
         joined(
             {{"save", "type h"}, paste_of("é", kCtrlShiftV), {"type !", "restore the user's"}})},
        {"an editor takes Ctrl+V", ForegroundWindow{"a.rs - Visual Studio Code", "code"}, users,
         "é", joined({{"save"}, paste_of("é", kCtrlV), {"restore the user's"}})},
        {"an empty clipboard is left empty", ForegroundWindow{"logtty", "foot"}, std::nullopt, "→",
         joined({{"save"}, paste_of("→", kCtrlShiftV), {"restore nothing"}})},
        {"each run pasted on its own, in order, the clipboard saved once",
         ForegroundWindow{"logtty", "foot"}, users, "héllo → 世界",
         joined({{"save", "type h"},
                 paste_of("é", kCtrlShiftV),
                 {"type l", "type l", "type o", "type  "},
                 paste_of("→", kCtrlShiftV),
                 {"type  "},
                 paste_of("世界", kCtrlShiftV),
                 {"restore the user's"}})},
    };
    for (const Case& c : cases) {
        script->timeline.clear();
        script->content = c.users;
        window->window = c.window;
        CommandOutcome outcome = run("type_text", Json{{"text", c.text}});
        EXPECT_EQ(outcome.kind, Kind::Ok) << c.desc << ": " << outcome.value;
        EXPECT_EQ(script->timeline, c.want) << c.desc;
        EXPECT_EQ(script->content, c.users) << c.desc;
    }
}

TEST_F(PasteTest, ADesktopThatTypesEverythingNeverTouchesTheClipboard) {
    input->layout_only = false;
    ASSERT_EQ(run("type_text", Json{{"text", "héllo → 世界"}}).kind, Kind::Ok);
    EXPECT_EQ(script->opened, 0);
    EXPECT_EQ(script->timeline.size(), 10u) << "ten characters typed";
}

TEST_F(PasteTest, APasteThatCannotBeMadeFailsInOneLine) {
    struct Case {
        const char* desc;
        std::function<void()> arrange;
        std::string want_error;
        Timeline want;
    };
    const std::string outside = "Failed to type text: \"é\" has no key on this keyboard layout";
    const Case cases[] = {
        {"no clipboard here: nothing is typed",
         [this] {
             clipboards = {};
             make_dispatcher(nullptr);
         },
         outside + " and this desktop offers no clipboard to paste it",
         {}},
        {"the clipboard does not open: nothing is typed",
         [this] { script->open_error = "the compositor offers no wlr-data-control"; },
         outside + " and the clipboard is unavailable: the compositor offers no wlr-data-control",
         {}},
        {"the user's clipboard cannot be read: nothing is typed",
         [this] { script->save_error = "reading text/html timed out"; },
         "Failed to type text: could not read the clipboard to keep it: reading text/html timed "
         "out",
         {"save"}},
        {"the window never asks: the user's clipboard still goes back",
         [this] { script->window_ignores_paste = true; },
         "Failed to type text: the focused window did not take the pasted text: nobody asked "
         "for the text",
         joined({{"save", "type h"}, paste_of("é", kCtrlShiftV), {"restore the user's"}})},
        {"the paste keys fail: the user's clipboard still goes back",
         [this] { input->failing_key = "Unicode('v')"; },
         "Failed to type text: could not press the paste keys: injected failure",
         {"save", "type h", "offer é", "Control down", "Shift down", "Shift up", "Control up",
          "restore the user's"}},
    };
    for (const Case& c : cases) {
        script = std::make_shared<ClipboardScript>();
        script->content = std::string("the user's");
        input = std::make_shared<InputRecording>();
        arm();
        window->window = ForegroundWindow{"logtty", "foot"};
        c.arrange();
        CommandOutcome outcome = run("type_text", Json{{"text", "hé!"}});
        EXPECT_EQ(outcome.kind, Kind::Failed) << c.desc;
        EXPECT_EQ(outcome.value, c.want_error) << c.desc;
        EXPECT_EQ(script->timeline, c.want) << c.desc;
        EXPECT_EQ(script->content, (std::string("the user's"))) << c.desc;
    }
}

} // namespace
} // namespace kestrelon
