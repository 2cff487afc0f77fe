#include "core/engine/terminal_alt_rule.h"

#include <algorithm>
#include <array>

namespace kestrelon {
namespace {

// By executable file name; uxterm and koi8rxterm start xterm itself.
constexpr std::array<std::string_view, 1> kEightBitAltTerminals{"xterm"};

bool is_alt_character_chord(const KeyChord& chord) {
    return chord.key().is_character() &&
           std::ranges::find(chord.modifiers(), Modifier::Alt) != chord.modifiers().end();
}

KeyChord without_alt(const KeyChord& chord) {
    std::array<Modifier, KeyChord::kMaxModifiers> kept{};
    std::size_t count = 0;
    for (Modifier modifier : chord.modifiers()) {
        if (modifier != Modifier::Alt)
            kept[count++] = modifier;
    }
    switch (count) {
    case 0:
        return KeyChord(chord.key());
    case 1:
        return KeyChord({kept[0]}, chord.key());
    case 2:
        return KeyChord({kept[0], kept[1]}, chord.key());
    default:
        return KeyChord({kept[0], kept[1], kept[2]}, chord.key());
    }
}

} // namespace

bool alt_becomes_eight_bit(std::string_view executable_name) {
    return std::ranges::find(kEightBitAltTerminals, executable_name) != kEightBitAltTerminals.end();
}

bool has_alt_character_chord(const KeyBinding& binding) {
    return std::ranges::any_of(binding.chords(), is_alt_character_chord);
}

std::vector<KeyChord> escape_for_alt(const KeyBinding& binding) {
    std::vector<KeyChord> chords;
    for (const KeyChord& chord : binding.chords()) {
        if (!is_alt_character_chord(chord)) {
            chords.push_back(chord);
            continue;
        }
        chords.push_back(KeyChord(Key::named(NamedKey::Escape)));
        chords.push_back(without_alt(chord));
    }
    return chords;
}

} // namespace kestrelon
