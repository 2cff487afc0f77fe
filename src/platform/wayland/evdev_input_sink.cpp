#include "platform/wayland/evdev_input_sink.h"

#include "core/text/utf8.h"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace kestrelon {
namespace {

constexpr std::uint32_t kKeyLeftShift = 42;  // evdev KEY_LEFTSHIFT
constexpr std::uint32_t kButtonLeft = 0x110; // evdev BTN_LEFT
constexpr std::uint32_t kButtonRight = 0x111;
constexpr std::uint32_t kButtonMiddle = 0x112;

std::uint32_t button_code(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return kButtonLeft;
    case MouseButton::Middle:
        return kButtonMiddle;
    case MouseButton::Right:
        return kButtonRight;
    }
    return kButtonLeft;
}

std::string no_key_text(char32_t character) {
    std::string text = "no key for character '";
    append_utf8(text, character);
    text += "' on the current keyboard layout";
    return text;
}

} // namespace

EvdevInputSink::~EvdevInputSink() {
    for (auto code = held_codes_.rbegin(); code != held_codes_.rend(); ++code)
        device_->key(*code, false);
    for (std::uint32_t button : held_buttons_)
        device_->button(button, false);
    (void)device_->commit();
}

std::optional<LayoutKey> EvdevInputSink::layout_key_for(char32_t character) {
    const std::optional<SeatKey> key = device_->keymap().key_for_character(character);
    if (!key)
        return std::nullopt;
    return LayoutKey{key->level == 1};
}

void EvdevInputSink::press(std::uint32_t evdev_code, bool down) {
    device_->key(evdev_code, down);
    if (down)
        held_codes_.push_back(evdev_code);
    else if (auto held = std::find(held_codes_.rbegin(), held_codes_.rend(), evdev_code);
             held != held_codes_.rend())
        held_codes_.erase(std::next(held).base());
}

std::optional<SeatKey> EvdevInputSink::seat_key_for(const Key& key) {
    const SeatKeymap& keymap = device_->keymap();
    return key.is_character() ? keymap.key_for_character(key.character)
                              : keymap.key_for_keysym(named_key_info(key.named_key).keysym);
}

// Only what the seat's layout has a key for: a key is found as send_key
// finds it, a character as send_text does.
bool EvdevInputSink::can_deliver(const InputEvent& event) {
    if (const auto* key = std::get_if<KeyInput>(&event))
        return seat_key_for(key->key).has_value();
    if (const auto* text = std::get_if<TextInput>(&event))
        return device_->keymap().key_for_character(text->character).has_value();
    return true;
}

Status EvdevInputSink::send_key(const KeyInput& input) {
    const std::optional<SeatKey> key = seat_key_for(input.key);
    if (!key) {
        if (input.key.is_character())
            return fail(no_key_text(input.key.character));
        return fail("the keyboard layout has no key for " + synthesiser_key_name(input.key));
    }
    press(key->evdev_code, input.down);
    return {};
}

Status EvdevInputSink::send_text(char32_t character) {
    const std::optional<SeatKey> key = device_->keymap().key_for_character(character);
    if (!key)
        return fail(no_key_text(character));
    const bool shift = key->level == 1 && std::find(held_codes_.begin(), held_codes_.end(),
                                                    kKeyLeftShift) == held_codes_.end();
    if (shift)
        press(kKeyLeftShift, true);
    press(key->evdev_code, true);
    press(key->evdev_code, false);
    if (shift)
        press(kKeyLeftShift, false);
    return {};
}

Status EvdevInputSink::send_event(const InputEvent& event) {
    return std::visit(
        [this](const auto& input) -> Status {
            using T = std::decay_t<decltype(input)>;
            if constexpr (std::is_same_v<T, KeyInput>) {
                return send_key(input);
            } else if constexpr (std::is_same_v<T, TextInput>) {
                return send_text(input.character);
            } else if constexpr (std::is_same_v<T, WheelInput>) {
                device_->wheel(input.steps);
            } else if constexpr (std::is_same_v<T, MouseButtonInput>) {
                const std::uint32_t code = button_code(input.button);
                device_->button(code, input.down);
                if (input.down)
                    held_buttons_.push_back(code);
                else
                    std::erase(held_buttons_, code);
            } else {
                device_->motion(input.dx, input.dy);
            }
            return {};
        },
        event);
}

Status EvdevInputSink::send(std::span<const InputEvent> events) {
    for (const InputEvent& event : events) {
        if (Status sent = send_event(event); !sent) {
            (void)device_->commit(); // what went before the failure still goes out
            return sent;
        }
    }
    return device_->commit();
}

} // namespace kestrelon
