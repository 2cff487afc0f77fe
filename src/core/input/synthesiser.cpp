#include "core/input/synthesiser.h"

#include "core/text/utf8.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kestrelon {
namespace {

const Key kShift = Key::named(NamedKey::Shift);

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

} // namespace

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

// A named key needs nothing of the layout; a character key must have a key.
Result<LayoutKey> Synthesiser::layout_key_for(Key key) {
    if (!key.is_character())
        return LayoutKey{};
    const std::optional<LayoutKey> layout = sink_->layout_key_for(key.character);
    if (!layout)
        return fail(no_key_text(key.character));
    return *layout;
}

Status Synthesiser::press_key(Key key) {
    if (!sink_)
        return fail("the synthesiser has no input sink");
    const LayoutKey layout = TRY(layout_key_for(key));
    const bool implicit_shift = layout.needs_shift && !holds(kShift);
    std::vector<InputEvent> batch;
    if (implicit_shift)
        batch.emplace_back(KeyInput{kShift, true});
    batch.emplace_back(KeyInput{key, true});
    TRY(sink_->send(batch));
    held_.push_back(HeldKey{key, implicit_shift});
    return {};
}

Status Synthesiser::release_key(Key key) {
    if (!sink_)
        return fail("the synthesiser has no input sink");
    TRY(layout_key_for(key));
    const auto held =
        std::find_if(held_.rbegin(), held_.rend(), [&](const HeldKey& h) { return h.key == key; });
    const bool implicit_shift = held != held_.rend() && held->with_implicit_shift;
    std::vector<InputEvent> batch{KeyInput{key, false}};
    if (implicit_shift)
        batch.emplace_back(KeyInput{kShift, false});
    TRY(sink_->send(batch));
    if (held != held_.rend())
        held_.erase(std::next(held).base());
    return {};
}

Status Synthesiser::type_text(std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        return fail("the text contained a null byte");
    TRY(with_context(check_utf8(text), "the text is not valid UTF-8"));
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
        batch.emplace_back(TextInput{character});
    }
    return flush();
}

bool Synthesiser::can_type(char32_t character) const {
    return sink_ && sink_->can_deliver(InputEvent{TextInput{character}});
}

Status Synthesiser::wheel(std::int32_t steps) {
    const InputEvent event{WheelInput{steps}};
    return send({&event, 1});
}

Status Synthesiser::move_mouse(std::int32_t dx, std::int32_t dy) {
    const InputEvent event{MotionInput{dx, dy}};
    return send({&event, 1});
}

Status Synthesiser::click_mouse(MouseButton button) {
    const std::array<InputEvent, 2> events{MouseButtonInput{button, true},
                                           MouseButtonInput{button, false}};
    return send(events);
}

Status Synthesiser::send(std::span<const InputEvent> events) {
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
        std::vector<InputEvent> batch{KeyInput{held.key, false}};
        if (implicit_shift)
            batch.emplace_back(KeyInput{kShift, false});
        (void)sink_->send(batch);
    }
}

} // namespace kestrelon
