#include "core/input/windows_input.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kestrelon {
namespace {

// A layout with one key: 'q' on virtual key 'Q', scan code 16.
std::optional<WindowsLayoutKey> one_key_layout(char32_t c) {
    if (c == U'q')
        return WindowsLayoutKey{'Q', 16, false};
    return std::nullopt;
}

KeyboardInput keyboard(std::uint16_t virtual_key, std::uint32_t flags, std::uint16_t scan_code = 0,
                       std::uint16_t unit = 0) {
    return KeyboardInput{
        .virtual_key = virtual_key, .scan_code = scan_code, .unicode_unit = unit, .flags = flags};
}

TEST(WindowsInputs, EachRecordInItsWindowsShape) {
    using namespace key_flags;
    struct Case {
        const char* desc;
        InputEvent event;
        std::vector<WindowsInput> want;
    };
    const Case cases[] = {
        {"a plain named key",
         KeyInput{Key::named(NamedKey::Return), true},
         {keyboard(vk::kReturn, 0)}},
        {"navigation keys are extended",
         KeyInput{Key::named(NamedKey::PageUp), false},
         {keyboard(vk::kPrior, kExtendedKey | kKeyUp)}},
        {"the meta key is the left Windows key",
         KeyInput{Key::named(NamedKey::Meta), true},
         {keyboard(vk::kLeftWin, kExtendedKey)}},
        {"a character key is its layout key",
         KeyInput{Key::character_key(U'q'), false},
         {keyboard('Q', kKeyUp, 16)}},
        {"a character the layout lacks has no key",
         KeyInput{Key::character_key(U'é'), true},
         {keyboard(0, 0)}},
        {"text of the basic plane is one unit",
         TextInput{U'é'},
         {keyboard(0, kUnicode, 0, 0xE9), keyboard(0, kUnicode | kKeyUp, 0, 0xE9)}},
        {"text beyond it is a surrogate pair",
         TextInput{U'😀'},
         {keyboard(0, kUnicode, 0, 0xD83D), keyboard(0, kUnicode | kKeyUp, 0, 0xD83D),
          keyboard(0, kUnicode, 0, 0xDE00), keyboard(0, kUnicode | kKeyUp, 0, 0xDE00)}},
        {"wheel steps down are negative notches",
         WheelInput{3},
         {MouseInput{.mouse_data = -360, .flags = mouse_flags::kWheel}}},
        {"a wheel amount saturates",
         WheelInput{std::numeric_limits<std::int32_t>::min()},
         {MouseInput{.mouse_data = std::numeric_limits<std::int32_t>::max(),
                     .flags = mouse_flags::kWheel}}},
        {"a middle button release",
         MouseButtonInput{MouseButton::Middle, false},
         {MouseInput{.flags = mouse_flags::kMiddleUp}}},
        {"a movement",
         MotionInput{-3, 4},
         {MouseInput{.dx = -3, .dy = 4, .flags = mouse_flags::kMove}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        const std::vector<WindowsInput> got = windows_inputs({&c.event, 1}, one_key_layout);
        EXPECT_EQ(got, c.want);
        for (const WindowsInput& record : got)
            std::visit([](const auto& input) { EXPECT_EQ(input.extra_info, kInjectedMarker); },
                       record);
    }
}

} // namespace
} // namespace kestrelon
