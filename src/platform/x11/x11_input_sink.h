#pragma once

// The input sink on X11: XTest fake input on the display named by DISPLAY.
// A named key is its keysym from the named-key table; a character key is
// the key of the current keymap that carries the character (the synthesiser
// sends Shift itself for the second level); text is the character's keysym.
// Keysyms the keyboard map lacks (F13-F18 on most layouts, any character
// typed as text) are bound to spare keycodes for the moment they are needed
// (X11TemporaryKeymap). The wheel is clicks of buttons 4 (up) and 5 (down),
// one per step.
//
// One sink is one display connection and must be used by one thread at a
// time. Destroying it releases every key and button it still holds and gives
// every borrowed keycode back.

#include "core/input/input_sink.h"
#include "platform/x11/x11_temporary_keymap.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestrelon {

class X11InputSink final : public InputSink {
public:
    // Opens the display; fails when there is none or it lacks XTest.
    static Result<std::unique_ptr<X11InputSink>> open();
    ~X11InputSink() override;

    X11InputSink(const X11InputSink&) = delete;
    X11InputSink& operator=(const X11InputSink&) = delete;

    Status send(std::span<const InputEvent> events) override;
    std::optional<LayoutKey> layout_key_for(char32_t character) override;
    // A named key or typed text the map lacks gets a lent keycode; a
    // character key must be on the layout (see Synthesiser).
    bool can_deliver(const InputEvent& event) override;

private:
    // A key of the current keymap and the level (0 or 1) that carries a keysym.
    struct KeymapKey {
        X11KeyCode keycode = 0;
        int level = 0;
    };

    // Closes the connection after everything that uses it is gone.
    struct DisplayCloser {
        void operator()(_XDisplay* display) const;
    };

    explicit X11InputSink(_XDisplay* display)
        : display_(display), connection_(display), temporary_(display) {}

    Status send_key(const KeyInput& input);
    Status send_text(char32_t character);
    void send_wheel(std::int32_t steps);
    void send_button(const MouseButtonInput& input);
    Result<X11KeyCode> keycode_to_press(Key key);
    X11KeyCode keycode_to_release(Key key);
    std::optional<KeymapKey> keymap_key_for(char32_t character);
    void fake_key(X11KeyCode keycode, bool down);
    void fake_button(unsigned button, bool down);
    void refresh_keyboard_mapping();

    _XDisplay* display_;
    std::unique_ptr<_XDisplay, DisplayCloser> connection_;
    X11TemporaryKeymap temporary_;
    // Keys held down, oldest first, with the keycode that pressed each.
    std::vector<std::pair<Key, X11KeyCode>> held_keys_;
    std::vector<unsigned> held_buttons_;
};

// The factory the keyboard holder and the direct input commands use.
InputSinkFactory x11_input_sink_factory();

// The keysym that types a Unicode character: Latin-1 as itself, tab and line
// breaks as their keys, anything else in the 0x01000000 Unicode range.
X11KeySym keysym_for_character(char32_t character);

} // namespace kestrelon
