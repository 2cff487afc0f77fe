#pragma once

// The keyboard layout of a Wayland seat (the XKB keymap text the compositor
// sends with wl_keyboard.keymap), indexed the way a sink that can only press
// keys needs it: which evdev keycode, on which level, types a keysym.
// Only the first group and its two base levels count: a key on a third level
// needs AltGr, which a terminal program may read as Alt.
//
//     auto keymap = TRY(SeatKeymap::from_text(text));
//     keymap.key_for_keysym(0xFF0D) // {28, level 0}: Return on evdev KEY_ENTER

#include "core/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace kestrelon {

struct SeatKey {
    std::uint32_t evdev_code = 0; // the XKB keycode minus 8
    int level = 0;                // 1: needs Shift

    bool operator==(const SeatKey&) const = default;
};

class SeatKeymap {
public:
    // Compiles the keymap text; fails when XKB cannot read it.
    static Result<SeatKeymap> from_text(std::string_view text);
    // The keymap of XKB's default rules for a layout ("us", "de"), for tests
    // and for a compositor that has not sent one yet.
    static Result<SeatKeymap> from_layout(const char* layout);

    // The key that types the keysym, preferring the lowest keycode on the
    // base level; nullopt when the layout has no key for it.
    std::optional<SeatKey> key_for_keysym(std::uint32_t keysym) const;
    // The key that types a Unicode character.
    std::optional<SeatKey> key_for_character(char32_t character) const;

private:
    std::unordered_map<std::uint32_t, SeatKey> keys_;
};

} // namespace kestrelon
