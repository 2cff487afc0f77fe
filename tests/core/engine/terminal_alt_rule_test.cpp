#include "core/engine/terminal_alt_rule.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace kestrelon {
namespace {

constexpr KeyChord kAltShiftN({Modifier::Alt, Modifier::Shift}, Key::character_key(U'n'));
constexpr KeyChord kAltLeft({Modifier::Alt}, Key::named(NamedKey::Left));
constexpr KeyChord kCtrlAltT({Modifier::Control, Modifier::Alt}, Key::character_key(U't'));
constexpr KeyChord kCtrlJ({Modifier::Control}, Key::character_key(U'j'));
constexpr KeyChord kF13(Key::named(NamedKey::F13));

TEST(TerminalAltRule, OnlyXtermTurnsAltIntoEightBitCharacters) {
    EXPECT_TRUE(alt_becomes_eight_bit("xterm"));
    for (const char* other :
         {"lxterminal", "kitty", "gnome-terminal-server", "XTerm", "xterm2", ""})
        EXPECT_FALSE(alt_becomes_eight_bit(other)) << other;
}

TEST(TerminalAltRule, AltChordsOfCharactersGetEscapeFirst) {
    struct Case {
        const char* desc;
        std::vector<KeyChord> chords;
        bool has_alt_character;
        std::string want;
    };
    const Case cases[] = {
        {"Alt+Shift+letter", {kAltShiftN}, true, "Escape, Shift+n"},
        {"Alt with a named key is an escape sequence already", {kAltLeft}, false, "Alt+Left"},
        {"other modifiers stay", {kCtrlAltT}, true, "Escape, Ctrl+t"},
        {"chords without Alt stay", {kCtrlJ, kF13}, false, "Ctrl+j, F13"},
        {"each chord of a sequence on its own",
         {kCtrlJ, kAltShiftN, kAltLeft},
         true,
         "Ctrl+j, Escape, Shift+n, Alt+Left"},
    };
    for (const Case& c : cases) {
        const KeyBinding binding(c.chords);
        EXPECT_EQ(has_alt_character_chord(binding), c.has_alt_character) << c.desc;
        const std::vector<KeyChord> sent = escape_for_alt(binding);
        EXPECT_EQ(keys_notation(KeyBinding(sent)), c.want) << c.desc;
    }
}

} // namespace
} // namespace kestrelon
