#pragma once

// The keyboard and mouse input synthesiser: turns keys, text and mouse
// actions into input records (input_event.h) and sends them through an
// InputSink. It remembers the keys
// it holds down and releases every one of them when it is destroyed, so no
// failure path can leave a key stuck.
//
// The engine keeps one in its KeyboardHolder; the direct input commands
// create one per call:
//     auto synth = TRY(Synthesiser::create(factory));
//     TRY(synth.press(key_of(Modifier::Control)));
//     Status clicked = synth.click(Key::character_key(U'v'));
//     // leaving scope releases Control even if clicking failed
//
// Errors are the synthesiser's own one-line texts (the sink's message, or
// "no key for character 'é' on the current keyboard layout"); callers prefix
// them with their fixed texts.

#include "core/input/input_event.h"
#include "core/input/input_sink.h"
#include "core/input/key.h"
#include "core/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kestrelon {

enum class KeyDirection : std::uint8_t { Press, Release, Click };

class Synthesiser {
public:
    // Opens a sink through the factory; its error means input synthesis is
    // unavailable right now.
    static Result<Synthesiser> create(const InputSinkFactory& factory);
    explicit Synthesiser(std::unique_ptr<InputSink> sink);

    Synthesiser(Synthesiser&& other) noexcept;
    Synthesiser& operator=(Synthesiser&& other) noexcept;
    Synthesiser(const Synthesiser&) = delete;
    Synthesiser& operator=(const Synthesiser&) = delete;
    ~Synthesiser(); // releases every key still held

    // Press, release or click (press then release) one key. A character key
    // is sent as the layout key that produces it, with Shift held around it
    // when the layout needs Shift and Shift is not already down; a tab
    // character is the Tab key and a line feed the Return key.
    Status key(Key key, KeyDirection direction);
    Status press(Key key) { return this->key(key, KeyDirection::Press); }
    Status release(Key key) { return this->key(key, KeyDirection::Release); }
    Status click(Key key) { return this->key(key, KeyDirection::Click); }

    // Types UTF-8 text: every character as a text record, runs of
    // characters in one batch each; a
    // tab is a click of Tab and a line feed a click of Return, each ending
    // the batch before it. Stops at the first failed batch. Text holding a
    // NUL character or invalid UTF-8 types nothing and fails.
    Status type_text(std::string_view text);

    // Whether type_text can type the character here (the sink's answer).
    bool can_type(char32_t character) const;

    // One wheel event of whole notches; positive steps scroll down.
    Status wheel(std::int32_t steps);
    // One relative pointer movement.
    Status move_mouse(std::int32_t dx, std::int32_t dy);
    // The button's down and up events in one batch.
    Status click_mouse(MouseButton button);

    // Keys pressed through press() and not yet released, oldest first.
    std::vector<Key> held_keys() const;
    // Releases every held key, newest first; errors are ignored.
    void release_all();

private:
    struct HeldKey {
        Key key;
        bool with_implicit_shift = false;
    };

    Status press_key(Key key);
    Status release_key(Key key);
    Result<LayoutKey> layout_key_for(Key key);
    Status send(std::span<const InputEvent> events);
    bool holds(Key key) const;

    std::unique_ptr<InputSink> sink_;
    std::vector<HeldKey> held_;
};

} // namespace kestrelon
