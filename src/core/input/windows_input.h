#pragma once

// The Windows shape of synthetic input: the INPUT records SendInput takes,
// translated from the system's own input records. A Windows sink sends these;
// the recording sink and `kestrelon-cli simulate` describe what was sent in
// these terms (a wheel amount of -120 per notch down, layout keys by virtual
// key). Every record carries kInjectedMarker in extra_info, so that synthetic
// input can be told apart from real input.
//     auto inputs = windows_inputs(events, recording_layout_key_for);

#include "core/input/input_event.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace kestrelon {

inline constexpr std::uintptr_t kInjectedMarker = 100;

// KEYBDINPUT.dwFlags
namespace key_flags {
inline constexpr std::uint32_t kExtendedKey = 0x0001;
inline constexpr std::uint32_t kKeyUp = 0x0002;
inline constexpr std::uint32_t kUnicode = 0x0004;
inline constexpr std::uint32_t kScanCode = 0x0008;
} // namespace key_flags

// MOUSEINPUT.dwFlags
namespace mouse_flags {
inline constexpr std::uint32_t kMove = 0x0001;
inline constexpr std::uint32_t kLeftDown = 0x0002;
inline constexpr std::uint32_t kLeftUp = 0x0004;
inline constexpr std::uint32_t kRightDown = 0x0008;
inline constexpr std::uint32_t kRightUp = 0x0010;
inline constexpr std::uint32_t kMiddleDown = 0x0020;
inline constexpr std::uint32_t kMiddleUp = 0x0040;
inline constexpr std::uint32_t kWheel = 0x0800;
} // namespace mouse_flags

inline constexpr std::int32_t kWheelDelta = 120;

// Windows virtual-key codes (the named keys' codes live in the named-key
// table; these name them for the layout and for tests).
namespace vk {
inline constexpr std::uint16_t kBack = 0x08;
inline constexpr std::uint16_t kTab = 0x09;
inline constexpr std::uint16_t kReturn = 0x0D;
inline constexpr std::uint16_t kShift = 0x10;
inline constexpr std::uint16_t kControl = 0x11;
inline constexpr std::uint16_t kMenu = 0x12; // Alt
inline constexpr std::uint16_t kEscape = 0x1B;
inline constexpr std::uint16_t kSpace = 0x20;
inline constexpr std::uint16_t kPrior = 0x21; // Page Up
inline constexpr std::uint16_t kNext = 0x22;  // Page Down
inline constexpr std::uint16_t kEnd = 0x23;
inline constexpr std::uint16_t kHome = 0x24;
inline constexpr std::uint16_t kLeft = 0x25;
inline constexpr std::uint16_t kUp = 0x26;
inline constexpr std::uint16_t kRight = 0x27;
inline constexpr std::uint16_t kDown = 0x28;
inline constexpr std::uint16_t kDelete = 0x2E;
inline constexpr std::uint16_t kLeftWin = 0x5B; // the meta key
inline constexpr std::uint16_t kF12 = 0x7B;
inline constexpr std::uint16_t kF13 = 0x7C;
inline constexpr std::uint16_t kF18 = 0x81;
} // namespace vk

// KEYBDINPUT. With kUnicode, `unicode_unit` carries one UTF-16 unit and
// virtual_key is 0. For a layout key, scan_code is the layout's code for
// the key, 0 when unknown.
struct KeyboardInput {
    std::uint16_t virtual_key = 0;
    std::uint16_t scan_code = 0;
    std::uint16_t unicode_unit = 0;
    std::uint32_t flags = 0;
    std::uint32_t time = 0;
    std::uintptr_t extra_info = kInjectedMarker;

    bool operator==(const KeyboardInput&) const = default;
};

// MOUSEINPUT. mouse_data is the wheel amount for kWheel.
struct MouseInput {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t mouse_data = 0;
    std::uint32_t flags = 0;
    std::uint32_t time = 0;
    std::uintptr_t extra_info = kInjectedMarker;

    bool operator==(const MouseInput&) const = default;
};

using WindowsInput = std::variant<KeyboardInput, MouseInput>;

// The key that produces a character on a keyboard layout, as VkKeyScanW
// and MapVirtualKeyW give it.
struct WindowsLayoutKey {
    std::uint16_t virtual_key = 0;
    std::uint16_t scan_code = 0;
    bool needs_shift = false;
};
using WindowsLayout = std::function<std::optional<WindowsLayoutKey>(char32_t)>;

// The INPUT records of the events, in order: a key is one record (a
// character key is its layout key, virtual key 0 when the layout has none),
// text one key-down and one key-up per UTF-16 unit, wheel steps one record
// of -120 per step (saturated), a mouse button or a movement one record.
std::vector<WindowsInput> windows_inputs(std::span<const InputEvent> events,
                                         const WindowsLayout& layout);

// -120 x steps, saturated to the 32-bit wheel field.
std::int32_t windows_wheel_amount(std::int32_t steps);

} // namespace kestrelon
