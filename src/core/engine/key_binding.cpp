#include "core/engine/key_binding.h"

#include "core/text/utf8.h"

#include <string_view>

namespace kestrelon {
namespace {

// A modifier is written as its key.
std::string_view notation_of(Modifier modifier) {
    return named_key_info(key_of(modifier).named_key).notation;
}

} // namespace

std::string keys_notation(const KeyChord& chord) {
    std::string text;
    for (Modifier modifier : chord.modifiers()) {
        text += notation_of(modifier);
        text += '+';
    }
    const Key key = chord.key();
    if (key.is_character())
        append_utf8(text, key.character);
    else
        text += named_key_info(key.named_key).notation;
    return text;
}

std::string keys_notation(const KeyBinding& binding) {
    std::string text;
    for (const KeyChord& chord : binding.chords()) {
        if (!text.empty())
            text += ", ";
        text += keys_notation(chord);
    }
    return text;
}

} // namespace kestrelon
