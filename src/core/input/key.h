#pragma once

// The keys the synthesiser can press: named keys (each a row of the
// named-key table below) and character keys (sent as the key that produces
// the character on the current keyboard layout). Used by the engine's key bindings and by the
// direct input commands alike.
//     Key::named(NamedKey::Return), Key::character(U'n'), key_of(Modifier::Shift)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

enum class NamedKey : std::uint8_t {
    Return,
    Backspace,
    Tab,
    Escape,
    Space,
    Delete,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    F12,
    F13,
    F14,
    F15,
    F16,
    F17,
    F18,
    Alt,
    Control,
    Shift,
    Meta, // the Windows (super) key
};

// The keys a chord can hold down around its key.
enum class Modifier : std::uint8_t { Alt, Control, Shift, Meta };

struct Key {
    enum class Kind : std::uint8_t { Named, Character };
    Kind kind = Kind::Named;
    NamedKey named_key = NamedKey::Return; // when kind is Named
    char32_t character = 0;                // when kind is Character

    static constexpr Key named(NamedKey key) { return Key{Kind::Named, key, 0}; }
    static constexpr Key character_key(char32_t c) { return Key{Kind::Character, {}, c}; }
    constexpr bool is_character() const { return kind == Kind::Character; }

    constexpr bool operator==(const Key&) const = default;
};

constexpr Key key_of(Modifier modifier) {
    switch (modifier) {
    case Modifier::Alt:
        return Key::named(NamedKey::Alt);
    case Modifier::Control:
        return Key::named(NamedKey::Control);
    case Modifier::Shift:
        return Key::named(NamedKey::Shift);
    case Modifier::Meta:
        return Key::named(NamedKey::Meta);
    }
    return Key::named(NamedKey::Shift);
}

// Everything the system knows about a named key, in one row: its name in
// the binding tables' notation, the synthesiser's name for it, the X keysym
// that types it, and the Windows virtual key (with the extended-key flag
// SendInput wants for the keys of the navigation block).
struct NamedKeyInfo {
    NamedKey key;
    std::string_view notation;         // "PageUp", "Ctrl"
    std::string_view synthesiser_name; // "PageUp", "Control"
    std::uint32_t keysym;              // XK_Prior, XK_Control_L
    std::uint16_t virtual_key;         // VK_PRIOR, VK_CONTROL
    bool extended;
};

// The row of a named key.
const NamedKeyInfo& named_key_info(NamedKey key);

// The named key with this Windows virtual key, if any.
std::optional<NamedKey> named_key_by_virtual_key(std::uint16_t virtual_key);

// The synthesiser's name for a key, used in error texts and by `simulate`:
// "Return", "UpArrow", "F13", "Control", "Unicode('n')".
std::string synthesiser_key_name(Key key);

} // namespace kestrelon
