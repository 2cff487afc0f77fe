#include "core/engine/key_binding.h"

#include <gtest/gtest.h>

#include <array>

namespace kestrelon {
namespace {

TEST(KeysNotation, ChordsAndSequences) {
    const std::array alt_shift_n{
        KeyChord({Modifier::Alt, Modifier::Shift}, Key::character_key(U'n'))};
    const std::array ctrl_v_ctrl_j{KeyChord({Modifier::Control}, Key::character_key(U'v')),
                                   KeyChord({Modifier::Control}, Key::character_key(U'j'))};
    const std::array page_up{KeyChord(Key::named(NamedKey::PageUp))};
    const std::array f13{KeyChord(Key::named(NamedKey::F13))};
    const std::array arrows{KeyChord({Modifier::Control}, Key::named(NamedKey::Left)),
                            KeyChord(Key::named(NamedKey::Up))};

    struct Case {
        const char* desc;
        KeyBinding binding;
        std::string want;
    };
    const Case cases[] = {
        {"modifiers in order", KeyBinding(alt_shift_n), "Alt+Shift+n"},
        {"sequence", KeyBinding(ctrl_v_ctrl_j), "Ctrl+v, Ctrl+j"},
        {"named key", KeyBinding(page_up), "PageUp"},
        {"function key", KeyBinding(f13), "F13"},
        {"arrows use short names", KeyBinding(arrows), "Ctrl+Left, Up"},
        {"nothing", KeyBinding(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        EXPECT_EQ(keys_notation(c.binding), c.want);
    }
}

TEST(KeyChord, EqualityComparesModifiersInOrder) {
    const KeyChord a({Modifier::Alt, Modifier::Shift}, Key::character_key(U'n'));
    const KeyChord b({Modifier::Shift, Modifier::Alt}, Key::character_key(U'n'));
    EXPECT_EQ(a, a);
    EXPECT_FALSE(a == b);
}

TEST(SynthesiserKeyName, NamesUsedInErrorTexts) {
    struct Case {
        Key key;
        std::string want;
    };
    const Case cases[] = {
        {Key::named(NamedKey::Return), "Return"},     {Key::named(NamedKey::Up), "UpArrow"},
        {Key::named(NamedKey::PageDown), "PageDown"}, {Key::named(NamedKey::F18), "F18"},
        {Key::named(NamedKey::Alt), "Alt"},           {Key::named(NamedKey::Control), "Control"},
        {Key::character_key(U'n'), "Unicode('n')"},   {Key::character_key(U'é'), "Unicode('é')"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(synthesiser_key_name(c.key), c.want);
}

} // namespace
} // namespace kestrelon
