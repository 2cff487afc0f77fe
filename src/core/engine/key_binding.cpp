#include "core/engine/key_binding.h"

#include "core/text/utf8.h"

#include <string_view>

namespace kestrelon {
namespace {

std::string_view notation_of(Modifier modifier) {
    switch (modifier) {
    case Modifier::Alt:
        return "Alt";
    case Modifier::Control:
        return "Ctrl";
    case Modifier::Shift:
        return "Shift";
    case Modifier::Meta:
        return "Meta";
    }
    return "";
}

std::string_view notation_of(NamedKey key) {
    switch (key) {
    case NamedKey::Return:
        return "Return";
    case NamedKey::Backspace:
        return "Backspace";
    case NamedKey::Tab:
        return "Tab";
    case NamedKey::Escape:
        return "Escape";
    case NamedKey::Space:
        return "Space";
    case NamedKey::Delete:
        return "Delete";
    case NamedKey::Up:
        return "Up";
    case NamedKey::Down:
        return "Down";
    case NamedKey::Left:
        return "Left";
    case NamedKey::Right:
        return "Right";
    case NamedKey::Home:
        return "Home";
    case NamedKey::End:
        return "End";
    case NamedKey::PageUp:
        return "PageUp";
    case NamedKey::PageDown:
        return "PageDown";
    case NamedKey::F12:
        return "F12";
    case NamedKey::F13:
        return "F13";
    case NamedKey::F14:
        return "F14";
    case NamedKey::F15:
        return "F15";
    case NamedKey::F16:
        return "F16";
    case NamedKey::F17:
        return "F17";
    case NamedKey::F18:
        return "F18";
    case NamedKey::Alt:
        return "Alt";
    case NamedKey::Control:
        return "Ctrl";
    case NamedKey::Shift:
        return "Shift";
    case NamedKey::Meta:
        return "Meta";
    }
    return "";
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
        text += notation_of(key.named_key);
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
