#include "core/input/windows_input.h"

#include <array>
#include <limits>

namespace kestrelon {
namespace {

KeyboardInput key_record(const KeyInput& input, const WindowsLayout& layout) {
    KeyboardInput record;
    if (input.key.is_character()) {
        if (const std::optional<WindowsLayoutKey> found = layout(input.key.character)) {
            record.virtual_key = found->virtual_key;
            record.scan_code = found->scan_code;
        }
    } else {
        const NamedKeyInfo& info = named_key_info(input.key.named_key);
        record.virtual_key = info.virtual_key;
        if (info.extended)
            record.flags |= key_flags::kExtendedKey;
    }
    if (!input.down)
        record.flags |= key_flags::kKeyUp;
    return record;
}

void append_text(std::vector<WindowsInput>& records, char32_t character) {
    std::array<std::uint16_t, 2> units{static_cast<std::uint16_t>(character), 0};
    std::size_t count = 1;
    if (character >= 0x10000) {
        const char32_t offset = character - 0x10000;
        units = {static_cast<std::uint16_t>(0xD800 + (offset >> 10)),
                 static_cast<std::uint16_t>(0xDC00 + (offset & 0x3FF))};
        count = 2;
    }
    for (std::size_t i = 0; i < count; ++i) {
        KeyboardInput down;
        down.unicode_unit = units[i];
        down.flags = key_flags::kUnicode;
        KeyboardInput up = down;
        up.flags |= key_flags::kKeyUp;
        records.emplace_back(down);
        records.emplace_back(up);
    }
}

std::uint32_t button_flag(const MouseButtonInput& input) {
    switch (input.button) {
    case MouseButton::Left:
        return input.down ? mouse_flags::kLeftDown : mouse_flags::kLeftUp;
    case MouseButton::Middle:
        return input.down ? mouse_flags::kMiddleDown : mouse_flags::kMiddleUp;
    case MouseButton::Right:
        return input.down ? mouse_flags::kRightDown : mouse_flags::kRightUp;
    }
    return 0;
}

} // namespace

std::int32_t windows_wheel_amount(std::int32_t steps) {
    const std::int64_t amount = -static_cast<std::int64_t>(kWheelDelta) * steps;
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(amount < low ? low : (amount > high ? high : amount));
}

std::vector<WindowsInput> windows_inputs(std::span<const InputEvent> events,
                                         const WindowsLayout& layout) {
    std::vector<WindowsInput> records;
    records.reserve(events.size());
    for (const InputEvent& event : events) {
        if (const auto* key = std::get_if<KeyInput>(&event)) {
            records.emplace_back(key_record(*key, layout));
        } else if (const auto* text = std::get_if<TextInput>(&event)) {
            append_text(records, text->character);
        } else if (const auto* wheel = std::get_if<WheelInput>(&event)) {
            records.emplace_back(MouseInput{.mouse_data = windows_wheel_amount(wheel->steps),
                                            .flags = mouse_flags::kWheel});
        } else if (const auto* button = std::get_if<MouseButtonInput>(&event)) {
            records.emplace_back(MouseInput{.flags = button_flag(*button)});
        } else {
            const auto& motion = std::get<MotionInput>(event);
            records.emplace_back(
                MouseInput{.dx = motion.dx, .dy = motion.dy, .flags = mouse_flags::kMove});
        }
    }
    return records;
}

} // namespace kestrelon
