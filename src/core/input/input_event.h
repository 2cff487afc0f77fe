#pragma once

// Synthetic input modelled on the Windows INPUT record: what SendInput would
// receive. Platform sinks translate these records (XTest on X11, a recorder
// in tests). Every event the product sends carries kInjectedMarker in
// extra_info, so that synthetic input can be told apart from real input.

#include <cstdint>
#include <variant>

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

// Windows virtual-key codes of the keys the product sends.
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
inline constexpr std::uint16_t kF1 = 0x70;      // F1 + n - 1 up to F24
inline constexpr std::uint16_t kF12 = 0x7B;
inline constexpr std::uint16_t kF13 = 0x7C;
inline constexpr std::uint16_t kF18 = 0x81;
} // namespace vk

// KEYBDINPUT. With kUnicode, `unicode_unit` carries one UTF-16 unit and
// virtual_key is 0. For a layout key, scan_code is the platform's hardware
// code for the key (the X keycode on X11), 0 when unknown.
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

using InputEvent = std::variant<KeyboardInput, MouseInput>;

} // namespace kestrelon
