#include "core/input/recording_input_sink.h"

#include "core/input/key.h"
#include "core/text/utf8.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace kestrelon {
namespace {

// US layout punctuation: the unshifted and shifted character of each key.
struct PunctuationKey {
    char32_t plain;
    char32_t shifted;
    std::uint16_t virtual_key;
};

constexpr std::array<PunctuationKey, 11> kPunctuation{{
    {U'-', U'_', 0xBD},
    {U'=', U'+', 0xBB},
    {U',', U'<', 0xBC},
    {U'.', U'>', 0xBE},
    {U'/', U'?', 0xBF},
    {U';', U':', 0xBA},
    {U'\'', U'"', 0xDE},
    {U'[', U'{', 0xDB},
    {U']', U'}', 0xDD},
    {U'\\', U'|', 0xDC},
    {U'`', U'~', 0xC0},
}};

constexpr std::u32string_view kShiftedDigits = U")!@#$%^&*(";

WindowsLayoutKey layout_key(std::uint16_t virtual_key, bool needs_shift) {
    // The recording layout uses the virtual key as its scan code.
    return WindowsLayoutKey{virtual_key, virtual_key, needs_shift};
}

std::string unicode_name(char32_t character) {
    return synthesiser_key_name(Key::character_key(character));
}

// The unshifted character of a layout key of the recording layout.
std::optional<char32_t> character_of(std::uint16_t virtual_key) {
    if (virtual_key >= 'A' && virtual_key <= 'Z')
        return static_cast<char32_t>(virtual_key - 'A' + 'a');
    if (virtual_key >= '0' && virtual_key <= '9')
        return static_cast<char32_t>(virtual_key);
    for (const PunctuationKey& key : kPunctuation) {
        if (key.virtual_key == virtual_key)
            return key.plain;
    }
    return std::nullopt;
}

// The synthesiser's name of the key an event presses, if it presses one.
std::optional<std::string> pressed_key_name(const InputEvent& event) {
    if (const auto* key = std::get_if<KeyInput>(&event); key && key->down) {
        const std::vector<WindowsInput> records = recorded_windows_inputs(event);
        return recorded_key_name(std::get<KeyboardInput>(records.front()));
    }
    if (const auto* text = std::get_if<TextInput>(&event))
        return unicode_name(text->character);
    return std::nullopt;
}

template <typename Record> std::vector<Record> records_of(const std::vector<InputEvent>& events) {
    std::vector<Record> found;
    for (const WindowsInput& record : windows_inputs(events, recording_layout_key_for)) {
        if (const auto* wanted = std::get_if<Record>(&record))
            found.push_back(*wanted);
    }
    return found;
}

} // namespace

std::vector<KeyboardInput> InputRecording::keyboard_events() const {
    return records_of<KeyboardInput>(events);
}

std::vector<MouseInput> InputRecording::mouse_events() const {
    return records_of<MouseInput>(events);
}

std::vector<WindowsInput> recorded_windows_inputs(const InputEvent& event) {
    return windows_inputs({&event, 1}, recording_layout_key_for);
}

std::optional<WindowsLayoutKey> recording_layout_key_for(char32_t character) {
    if (character >= U'a' && character <= U'z')
        return layout_key(static_cast<std::uint16_t>('A' + (character - U'a')), false);
    if (character >= U'A' && character <= U'Z')
        return layout_key(static_cast<std::uint16_t>(character), true);
    if (character >= U'0' && character <= U'9')
        return layout_key(static_cast<std::uint16_t>(character), false);
    if (character == U' ')
        return layout_key(vk::kSpace, false);
    if (const auto digit = kShiftedDigits.find(character); digit != std::u32string_view::npos)
        return layout_key(static_cast<std::uint16_t>('0' + digit), true);
    for (const PunctuationKey& key : kPunctuation) {
        if (key.plain == character)
            return layout_key(key.virtual_key, false);
        if (key.shifted == character)
            return layout_key(key.virtual_key, true);
    }
    return std::nullopt;
}

std::string recorded_key_name(const KeyboardInput& input) {
    if (input.flags & key_flags::kUnicode)
        return unicode_name(input.unicode_unit);
    if (const std::optional<char32_t> character = character_of(input.virtual_key))
        return unicode_name(*character);
    if (const std::optional<NamedKey> named = named_key_by_virtual_key(input.virtual_key))
        return synthesiser_key_name(Key::named(*named));
    char text[16];
    std::snprintf(text, sizeof text, "VK(0x%02X)", input.virtual_key);
    return text;
}

RecordingInputSink::RecordingInputSink(std::shared_ptr<InputRecording> recording)
    : recording_(std::move(recording)) {}

Status RecordingInputSink::send(std::span<const InputEvent> events) {
    if (recording_->failing_key) {
        for (const InputEvent& event : events) {
            if (pressed_key_name(event) == *recording_->failing_key)
                return fail(std::string(kInjectedFailureText));
        }
    }
    for (const InputEvent& event : events) {
        recording_->events.push_back(event);
        if (recording_->on_event)
            recording_->on_event(event);
    }
    return {};
}

std::optional<LayoutKey> RecordingInputSink::layout_key_for(char32_t character) {
    const std::optional<WindowsLayoutKey> key = recording_layout_key_for(character);
    if (!key)
        return std::nullopt;
    return LayoutKey{key->needs_shift};
}

bool RecordingInputSink::can_deliver(const InputEvent& event) {
    if (const auto* key = std::get_if<KeyInput>(&event)) {
        if (key->key.is_character() && !recording_layout_key_for(key->key.character))
            return false;
        return !recording_->layout_only ||
               std::ranges::find(recording_->keys_outside_layout, key->key) ==
                   recording_->keys_outside_layout.end();
    }
    if (const auto* text = std::get_if<TextInput>(&event); text && recording_->layout_only)
        return text->character == U'\t' || text->character == U'\n' ||
               recording_layout_key_for(text->character).has_value();
    return true;
}

InputSinkFactory recording_input_sink_factory(std::shared_ptr<InputRecording> recording) {
    return [recording]() -> Result<std::unique_ptr<InputSink>> {
        ++recording->creation_attempts;
        if (recording->creation_unavailable)
            return fail(std::string(kRecordingUnavailableText));
        ++recording->sinks_created;
        return std::make_unique<RecordingInputSink>(recording);
    };
}

} // namespace kestrelon
