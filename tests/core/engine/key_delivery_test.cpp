#include "core/engine/key_delivery.h"

#include "core/input/recording_input_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

using Names = std::vector<std::string>;

constexpr Key named(NamedKey key) {
    return Key::named(key);
}
constexpr Key character(char32_t c) {
    return Key::character_key(c);
}

// Desktops that take only their layout's keys: the stock layout (whose F13
// to F18 keys type XF86 symbols), one without an n, one without an r, and a
// seat without Alt.
const std::vector<Key> kStockLayoutGaps{named(NamedKey::F13), named(NamedKey::F14),
                                        named(NamedKey::F15), named(NamedKey::F16),
                                        named(NamedKey::F17), named(NamedKey::F18)};

TEST(KeyDelivery, NamesTheAdapterKeysTheDesktopCannotSend) {
    struct Case {
        const char* desc;
        bool layout_only;
        std::vector<Key> gaps;
        Profile profile;
        Names want;
    };
    const Names claude_alt_keys{"Alt+Shift+n", "Alt+Shift+m", "Alt+Shift+t", "Alt+Shift+b",
                                "Alt+Shift+o"};
    const Case cases[] = {
        {"X11 and wlroots send anything", false, kStockLayoutGaps, Profile::Codex, {}},
        {"claude on a stock layout", true, kStockLayoutGaps, Profile::Claude, {}},
        {"gemini on a stock layout", true, kStockLayoutGaps, Profile::Gemini, {}},
        {"codex on a stock layout", true, kStockLayoutGaps, Profile::Codex, {}},
        {"the terminal has no adapter", true, {named(NamedKey::Alt)}, Profile::Terminal, {}},
        {"claude without n", true, {character(U'n')}, Profile::Claude, {"Alt+Shift+n"}},
        {"codex without n", true, {character(U'n')}, Profile::Codex, {"Alt+Shift+n"}},
        {"claude without r keeps its o", true, {character(U'r')}, Profile::Claude, {}},
        {"gemini without r", true, {character(U'r')}, Profile::Gemini, {"Alt+Shift+r"}},
        {"codex without r", true, {character(U'r')}, Profile::Codex, {"Alt+Shift+r"}},
        {"without Alt every chord, each once, in table order",
         true,
         {named(NamedKey::Alt)},
         Profile::Claude,
         claude_alt_keys},
    };
    for (const Case& c : cases) {
        auto recording = std::make_shared<InputRecording>();
        recording->layout_only = c.layout_only;
        recording->keys_outside_layout = c.gaps;
        RecordingInputSink sink(recording);
        EXPECT_EQ(undeliverable_adapter_keys(c.profile, sink), c.want) << c.desc;
    }
}

TEST(KeyDelivery, AnAdapterWithKeysTheDesktopCannotSendIsNotUsed) {
    ToolAdapterStatus installed;
    installed.profile = Profile::Codex;
    installed.mode = AdapterMode::Optimized;
    installed.capability_state = CapabilityState::Optimized;
    installed.message = "Installed";

    ToolAdapterStatus limited = installed;
    limit_to_deliverable_keys(limited, Names{"Alt+Shift+n", "Alt+Shift+r"});
    EXPECT_EQ(limited.mode, AdapterMode::Native);
    EXPECT_EQ(limited.capability_state, CapabilityState::Fallback);
    EXPECT_EQ(limited.message,
              "Not used here: this desktop cannot send Alt+Shift+n, Alt+Shift+r (keys outside the "
              "keyboard layout); the tool's own keys are sent instead");
    EXPECT_TRUE(limited.installed == installed.installed);

    ToolAdapterStatus all_sent = installed;
    limit_to_deliverable_keys(all_sent, Names{});
    EXPECT_EQ(all_sent, installed);

    ToolAdapterStatus not_installed;
    not_installed.message = "Review the bindings";
    ToolAdapterStatus unchanged = not_installed;
    limit_to_deliverable_keys(unchanged, Names{"Alt+Shift+n"});
    EXPECT_EQ(unchanged, not_installed);
}

TEST(KeyDelivery, ABindingArrivesOnlyWhenEveryKeyOfEveryChordDoes) {
    auto recording = std::make_shared<InputRecording>();
    recording->layout_only = true;
    recording->keys_outside_layout = {named(NamedKey::F13)};
    RecordingInputSink sink(recording);
    const std::array ctrl_j{KeyChord({Modifier::Control}, character(U'j'))};
    const std::array f13{KeyChord(named(NamedKey::F13))};
    const std::array sequence{KeyChord({Modifier::Control}, character(U'v')),
                              KeyChord({Modifier::Shift}, named(NamedKey::F13))};
    const std::array accented{KeyChord({Modifier::Alt}, character(U'é'))};
    EXPECT_TRUE(can_deliver(sink, KeyBinding(ctrl_j)));
    EXPECT_FALSE(can_deliver(sink, KeyBinding(f13)));
    EXPECT_FALSE(can_deliver(sink, KeyBinding(sequence)));
    EXPECT_FALSE(can_deliver(sink, KeyBinding(accented))) << "no key of the layout types é";
    EXPECT_TRUE(can_deliver(sink, KeyBinding()));
}

} // namespace
} // namespace kestrelon
