#pragma once

// The input sink on X11: XTest fake input on the display named by DISPLAY.
// Key events name a key by its X keycode (the scan code of a layout key) or
// by a Windows virtual key, which maps to a keysym; keysyms the keyboard map
// lacks (F13-F18 on most layouts) and Unicode characters are bound to spare
// keycodes for the moment they are needed (X11TemporaryKeymap). The wheel is
// clicks of buttons 4 (up) and 5 (down), one per 120 units.
//
// One sink is one display connection and must be used by one thread at a
// time. Destroying it releases every key and button it still holds and gives
// every borrowed keycode back.

#include "core/input/input_sink.h"
#include "platform/x11/x11_temporary_keymap.h"

#include <map>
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

private:
    explicit X11InputSink(_XDisplay* display) : display_(display), temporary_(display) {}

    Status send_key(const KeyboardInput& key);
    Status send_unicode(const KeyboardInput& key);
    Status send_mouse(const MouseInput& mouse);
    Result<X11KeyCode> keycode_for_virtual_key(std::uint16_t virtual_key, bool pressing);
    void fake_key(X11KeyCode keycode, bool down);
    void fake_button(unsigned button, bool down);
    void refresh_keyboard_mapping();

    _XDisplay* display_;
    X11TemporaryKeymap temporary_;
    std::vector<X11KeyCode> held_keys_;
    std::vector<unsigned> held_buttons_;
    // Unicode keys held down, by UTF-16 unit, and a high surrogate waiting
    // for its low half.
    std::map<std::uint16_t, X11KeyCode> held_unicode_;
    std::uint16_t pending_high_surrogate_ = 0;
    // Wheel amounts below one click, carried to the next wheel event.
    std::int32_t wheel_remainder_ = 0;
};

// The factory the keyboard holder and the direct input commands use.
InputSinkFactory x11_input_sink_factory();

// The keysym a Windows virtual key names, or 0 (NoSymbol). Letters are their
// lower-case keysyms: a virtual key is a key, not a character.
X11KeySym keysym_for_virtual_key(std::uint16_t virtual_key);

// The keysym that types a Unicode character: Latin-1 as itself, tab and line
// breaks as their keys, anything else in the 0x01000000 Unicode range.
X11KeySym keysym_for_character(char32_t character);

} // namespace kestrelon
