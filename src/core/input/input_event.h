#pragma once

// Synthetic input as the system thinks of it: a key going down or up, a
// character typed as text, wheel steps, a mouse button, a relative pointer
// movement. Platform sinks translate these records into their own input
// (XTest on X11; windows_input.h has the Windows shape).
//     KeyInput{Key::named(NamedKey::Return), true}, TextInput{U'é'}, WheelInput{-2}

#include "core/input/key.h"

#include <cstdint>
#include <variant>

namespace kestrelon {

enum class MouseButton : std::uint8_t { Left, Middle, Right };

// A named key or the layout key that produces a character (Shift is sent
// as a key of its own, so a character key is always its key's base level).
struct KeyInput {
    Key key;
    bool down = true;

    constexpr bool operator==(const KeyInput&) const = default;
};

// One character typed as itself, whatever key (if any) the layout has for
// it: a press and a release.
struct TextInput {
    char32_t character = 0;

    constexpr bool operator==(const TextInput&) const = default;
};

// Whole wheel notches; positive steps scroll down (towards the user).
struct WheelInput {
    std::int32_t steps = 0;

    constexpr bool operator==(const WheelInput&) const = default;
};

struct MouseButtonInput {
    MouseButton button = MouseButton::Left;
    bool down = true;

    constexpr bool operator==(const MouseButtonInput&) const = default;
};

// A relative pointer movement in pixels.
struct MotionInput {
    std::int32_t dx = 0;
    std::int32_t dy = 0;

    constexpr bool operator==(const MotionInput&) const = default;
};

using InputEvent = std::variant<KeyInput, TextInput, WheelInput, MouseButtonInput, MotionInput>;

} // namespace kestrelon
