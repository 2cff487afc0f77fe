#include "core/input/synthesiser.h"

#include "core/text/utf8.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kestrelon {
namespace {

bool is_extended(NamedKey key) {
    switch (key) {
    case NamedKey::Up:
    case NamedKey::Down:
    case NamedKey::Left:
    case NamedKey::Right:
    case NamedKey::Home:
    case NamedKey::End:
    case NamedKey::PageUp:
    case NamedKey::PageDown:
    case NamedKey::Delete:
    case NamedKey::Meta:
        return true;
    default:
        return false;
    }
}

KeyboardInput named_input(NamedKey key, bool key_up) {
    KeyboardInput input;
    input.virtual_key = virtual_key_of(key);
    input.flags =
        (is_extended(key) ? key_flags::kExtendedKey : 0u) | (key_up ? key_flags::kKeyUp : 0u);
    return input;
}

// Tab and line feed are keys of their own rather than layout characters.
Key canonical(Key key) {
    if (key.is_character() && key.character == U'\t')
        return Key::named(NamedKey::Tab);
    if (key.is_character() && key.character == U'\n')
        return Key::named(NamedKey::Return);
    return key;
}

std::string no_key_text(char32_t character) {
    std::string text = "no key for character '";
    append_utf8(text, character);
    text += "' on the current keyboard layout";
    return text;
}

// Decodes valid UTF-8 (checked by the caller) one code point at a time.
char32_t next_code_point(std::string_view text, std::size_t& index) {
    const auto lead = static_cast<unsigned char>(text[index]);
    std::size_t length = 1;
    char32_t value = lead;
    if (lead >= 0xF0) {
        length = 4;
        value = lead & 0x07u;
    } else if (lead >= 0xE0) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
        length = 2;
        value = lead & 0x1Fu;
    }
    for (std::size_t i = 1; i < length; ++i)
        value = (value << 6) | (static_cast<unsigned char>(text[index + i]) & 0x3Fu);
    index += length;
    return value;
}

void append_unicode_events(std::vector<InputEvent>& batch, char32_t character) {
    std::array<std::uint16_t, 2> units{};
    std::size_t count = 1;
    if (character >= 0x10000) {
        const char32_t offset = character - 0x10000;
        units = {static_cast<std::uint16_t>(0xD800 + (offset >> 10)),
                 static_cast<std::uint16_t>(0xDC00 + (offset & 0x3FF))};
        count = 2;
    } else {
        units[0] = static_cast<std::uint16_t>(character);
    }
    for (std::size_t i = 0; i < count; ++i) {
        KeyboardInput down;
        down.unicode_unit = units[i];
        down.flags = key_flags::kUnicode;
        KeyboardInput up = down;
        up.flags |= key_flags::kKeyUp;
        batch.emplace_back(down);
        batch.emplace_back(up);
    }
}

} // namespace

std::uint16_t virtual_key_of(NamedKey key) {
    switch (key) {
    case NamedKey::Return:
        return vk::kReturn;
    case NamedKey::Backspace:
        return vk::kBack;
    case NamedKey::Tab:
        return vk::kTab;
    case NamedKey::Escape:
        return vk::kEscape;
    case NamedKey::Space:
        return vk::kSpace;
    case NamedKey::Delete:
        return vk::kDelete;
    case NamedKey::Up:
        return vk::kUp;
    case NamedKey::Down:
        return vk::kDown;
    case NamedKey::Left:
        return vk::kLeft;
    case NamedKey::Right:
        return vk::kRight;
    case NamedKey::Home:
        return vk::kHome;
    case NamedKey::End:
        return vk::kEnd;
    case NamedKey::PageUp:
        return vk::kPrior;
    case NamedKey::PageDown:
        return vk::kNext;
    case NamedKey::F12:
    case NamedKey::F13:
    case NamedKey::F14:
    case NamedKey::F15:
    case NamedKey::F16:
    case NamedKey::F17:
    case NamedKey::F18:
        return static_cast<std::uint16_t>(
            vk::kF12 + (static_cast<int>(key) - static_cast<int>(NamedKey::F12)));
    case NamedKey::Alt:
        return vk::kMenu;
    case NamedKey::Control:
        return vk::kControl;
    case NamedKey::Shift:
        return vk::kShift;
    case NamedKey::Meta:
        return vk::kLeftWin;
    }
    return 0;
}

Result<Synthesiser> Synthesiser::create(const InputSinkFactory& factory) {
    std::unique_ptr<InputSink> sink = TRY(factory());
    return Synthesiser(std::move(sink));
}

Synthesiser::Synthesiser(std::unique_ptr<InputSink> sink) : sink_(std::move(sink)) {}

Synthesiser::Synthesiser(Synthesiser&& other) noexcept
    : sink_(std::move(other.sink_)), held_(std::move(other.held_)) {
    other.held_.clear();
}

Synthesiser& Synthesiser::operator=(Synthesiser&& other) noexcept {
    if (this != &other) {
        release_all();
        sink_ = std::move(other.sink_);
        held_ = std::move(other.held_);
        other.held_.clear();
    }
    return *this;
}

Synthesiser::~Synthesiser() {
    release_all();
}

Status Synthesiser::key(Key key, KeyDirection direction) {
    key = canonical(key);
    switch (direction) {
    case KeyDirection::Press:
        return press_key(key);
    case KeyDirection::Release:
        return release_key(key);
    case KeyDirection::Click:
        TRY(press_key(key));
        return release_key(key);
    }
    return {};
}

bool Synthesiser::holds(Key key) const {
    return std::any_of(held_.begin(), held_.end(),
                       [&](const HeldKey& held) { return held.key == key; });
}

Result<KeyboardInput> Synthesiser::keyboard_input_for(Key key, bool key_up, bool* needs_shift) {
    if (!key.is_character())
        return named_input(key.named_key, key_up);
    const std::optional<LayoutKey> layout = sink_->layout_key_for(key.character);
    if (!layout)
        return fail(no_key_text(key.character));
    if (needs_shift)
        *needs_shift = layout->needs_shift;
    KeyboardInput input;
    input.virtual_key = layout->virtual_key;
    input.scan_code = layout->scan_code;
    input.flags = key_up ? key_flags::kKeyUp : 0u;
    return input;
}

Status Synthesiser::press_key(Key key) {
    if (!sink_)
        return fail("the synthesiser has no input sink");
    bool needs_shift = false;
    const KeyboardInput down = TRY(keyboard_input_for(key, false, &needs_shift));
    const Key shift = key_of(Modifier::Shift);
    const bool implicit_shift = needs_shift && !holds(shift);
    std::vector<InputEvent> batch;
    if (implicit_shift)
        batch.emplace_back(named_input(NamedKey::Shift, false));
    batch.emplace_back(down);
    TRY(sink_->send(batch));
    held_.push_back(HeldKey{key, implicit_shift});
    return {};
}

Status Synthesiser::release_key(Key key) {
    if (!sink_)
        return fail("the synthesiser has no input sink");
    const KeyboardInput up = TRY(keyboard_input_for(key, true, nullptr));
    const auto held =
        std::find_if(held_.rbegin(), held_.rend(), [&](const HeldKey& h) { return h.key == key; });
    const bool implicit_shift = held != held_.rend() && held->with_implicit_shift;
    std::vector<InputEvent> batch{up};
    if (implicit_shift)
        batch.emplace_back(named_input(NamedKey::Shift, true));
    TRY(sink_->send(batch));
    if (held != held_.rend())
        held_.erase(std::next(held).base());
    return {};
}

Status Synthesiser::type_text(std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        return fail("the text contained a null byte");
    if (const std::optional<std::string> error = utf8_error(text))
        return fail("the text is not valid UTF-8: " + *error);
    if (!sink_)
        return fail("the synthesiser has no input sink");
    std::vector<InputEvent> batch;
    auto flush = [&]() -> Status {
        if (batch.empty())
            return {};
        Status sent = sink_->send(batch);
        batch.clear();
        return sent;
    };
    for (std::size_t index = 0; index < text.size();) {
        const char32_t character = next_code_point(text, index);
        if (character == U'\t' || character == U'\n') {
            TRY(flush());
            TRY(click(Key::character_key(character)));
            continue;
        }
        append_unicode_events(batch, character);
    }
    return flush();
}

Status Synthesiser::wheel(std::int32_t amount) {
    MouseInput input;
    input.mouse_data = amount;
    input.flags = mouse_flags::kWheel;
    const InputEvent event{input};
    return send_raw({&event, 1});
}

Status Synthesiser::move_mouse(std::int32_t dx, std::int32_t dy) {
    MouseInput input;
    input.dx = dx;
    input.dy = dy;
    input.flags = mouse_flags::kMove;
    const InputEvent event{input};
    return send_raw({&event, 1});
}

Status Synthesiser::click_mouse(MouseButton button) {
    std::uint32_t down_flag = mouse_flags::kLeftDown;
    std::uint32_t up_flag = mouse_flags::kLeftUp;
    if (button == MouseButton::Middle) {
        down_flag = mouse_flags::kMiddleDown;
        up_flag = mouse_flags::kMiddleUp;
    } else if (button == MouseButton::Right) {
        down_flag = mouse_flags::kRightDown;
        up_flag = mouse_flags::kRightUp;
    }
    MouseInput down;
    down.flags = down_flag;
    MouseInput up;
    up.flags = up_flag;
    const std::array<InputEvent, 2> events{down, up};
    return send_raw(events);
}

Status Synthesiser::send_raw(std::span<const InputEvent> events) {
    if (!sink_)
        return fail("the synthesiser has no input sink");
    return sink_->send(events);
}

std::vector<Key> Synthesiser::held_keys() const {
    std::vector<Key> keys;
    keys.reserve(held_.size());
    for (const HeldKey& held : held_)
        keys.push_back(held.key);
    return keys;
}

void Synthesiser::release_all() {
    if (!sink_) {
        held_.clear();
        return;
    }
    // Newest first, each distinct key once: one key-up ends every press of it.
    while (!held_.empty()) {
        const HeldKey held = held_.back();
        const bool implicit_shift = std::any_of(held_.begin(), held_.end(), [&](const HeldKey& h) {
            return h.key == held.key && h.with_implicit_shift;
        });
        std::erase_if(held_, [&](const HeldKey& h) { return h.key == held.key; });
        const Result<KeyboardInput> up = keyboard_input_for(held.key, true, nullptr);
        if (!up)
            continue;
        std::vector<InputEvent> batch{*up};
        if (implicit_shift)
            batch.emplace_back(named_input(NamedKey::Shift, true));
        (void)sink_->send(batch);
    }
}

} // namespace kestrelon
