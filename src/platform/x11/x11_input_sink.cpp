#include "platform/x11/x11_input_sink.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status // Xlib's macro; ours is kestrelon::Status

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <variant>

namespace kestrelon {
namespace {

constexpr unsigned kWheelUpButton = 4;
constexpr unsigned kWheelDownButton = 5;
// As many clicks as a 32-bit wheel amount of 120 per notch can carry.
constexpr std::int32_t kMaxWheelClicks = std::numeric_limits<std::int32_t>::max() / 120;

// The named-key table's keysyms are X's own.
static_assert(XK_Return == 0xFF0D && XK_Prior == 0xFF55 && XK_F18 == 0xFFCF &&
              XK_Control_L == 0xFFE3 && XK_Super_L == 0xFFEB);

unsigned x_button_of(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return 1;
    case MouseButton::Middle:
        return 2;
    case MouseButton::Right:
        return 3;
    }
    return 1;
}

} // namespace

KeySym keysym_for_character(char32_t character) {
    switch (character) {
    case U'\t':
        return XK_Tab;
    case U'\n':
    case U'\r':
        return XK_Return;
    case U'\b':
        return XK_BackSpace;
    default:
        break;
    }
    if ((character >= 0x20 && character <= 0x7E) || (character >= 0xA0 && character <= 0xFF))
        return character;
    return 0x01000000 | character;
}

Result<std::unique_ptr<X11InputSink>> X11InputSink::open() {
    std::string name = XDisplayName(nullptr);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        if (name.empty())
            return fail("cannot open the X display: DISPLAY is not set");
        return fail("cannot open the X display " + name);
    }
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        XCloseDisplay(display);
        return fail("the X display " + name + " lacks the XTEST extension");
    }
    // Fake input must get through even while another client grabs the server.
    XTestGrabControl(display, True);
    return std::unique_ptr<X11InputSink>(new X11InputSink(display));
}

X11InputSink::~X11InputSink() {
    for (auto held = held_keys_.rbegin(); held != held_keys_.rend(); ++held) {
        fake_key(held->second, false);
        temporary_.unpin(held->second);
    }
    for (unsigned button : held_buttons_)
        fake_button(button, false);
    temporary_.restore_all();
}

void X11InputSink::DisplayCloser::operator()(Display* display) const {
    XCloseDisplay(display);
}

void X11InputSink::refresh_keyboard_mapping() {
    // Xlib caches the keyboard map; MappingNotify tells every client that
    // it changed (a layout switch, or a spare keycode lent or given back).
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MappingNotify)
            XRefreshKeyboardMapping(&event.xmapping);
    }
}

void X11InputSink::fake_key(KeyCode keycode, bool down) {
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
}

void X11InputSink::fake_button(unsigned button, bool down) {
    XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
}

Status X11InputSink::send(std::span<const InputEvent> events) {
    refresh_keyboard_mapping();
    Status status;
    for (const InputEvent& event : events) {
        if (const auto* key = std::get_if<KeyInput>(&event))
            status = send_key(*key);
        else if (const auto* text = std::get_if<TextInput>(&event))
            status = send_text(text->character);
        else if (const auto* wheel = std::get_if<WheelInput>(&event))
            send_wheel(wheel->steps);
        else if (const auto* button = std::get_if<MouseButtonInput>(&event))
            send_button(*button);
        else if (const auto* motion = std::get_if<MotionInput>(&event))
            XTestFakeRelativeMotionEvent(display_, motion->dx, motion->dy, CurrentTime);
        if (!status)
            break;
    }
    // A round trip: the events are in the server's queue when send returns.
    XSync(display_, False);
    return status;
}

// A named key's keysym, where the keymap has it, else on a lent keycode; a
// character on its keymap key, else on a lent keycode.
Result<KeyCode> X11InputSink::keycode_to_press(Key key) {
    KeySym keysym = 0;
    if (key.is_character()) {
        if (const std::optional<KeymapKey> found = keymap_key_for(key.character))
            return found->keycode;
        keysym = keysym_for_character(key.character);
    } else {
        keysym = named_key_info(key.named_key).keysym;
        if (temporary_.bound_keycode(keysym) == 0) {
            if (KeyCode keycode = XKeysymToKeycode(display_, keysym); keycode != 0)
                return keycode;
        }
    }
    return temporary_.bind(keysym);
}

// The keycode that pressed the key; for a key this sink does not hold, the
// keycode that would type it now, or 0 when none does.
KeyCode X11InputSink::keycode_to_release(Key key) {
    const auto held = std::find_if(held_keys_.rbegin(), held_keys_.rend(),
                                   [&](const auto& entry) { return entry.first == key; });
    if (held != held_keys_.rend())
        return held->second;
    if (key.is_character()) {
        const std::optional<KeymapKey> found = keymap_key_for(key.character);
        return found ? found->keycode
                     : temporary_.bound_keycode(keysym_for_character(key.character));
    }
    const KeySym keysym = named_key_info(key.named_key).keysym;
    if (KeyCode lent = temporary_.bound_keycode(keysym); lent != 0)
        return lent;
    return XKeysymToKeycode(display_, keysym);
}

Status X11InputSink::send_key(const KeyInput& input) {
    if (!input.down) {
        const KeyCode keycode = keycode_to_release(input.key);
        if (keycode == 0)
            return {}; // never pressed, nothing to release
        fake_key(keycode, false);
        const auto held = std::find_if(held_keys_.begin(), held_keys_.end(),
                                       [&](const auto& entry) { return entry.first == input.key; });
        if (held != held_keys_.end()) {
            held_keys_.erase(held);
            temporary_.unpin(keycode);
        }
        return {};
    }
    const KeyCode keycode = TRY(keycode_to_press(input.key));
    fake_key(keycode, true);
    const bool held = std::any_of(held_keys_.begin(), held_keys_.end(),
                                  [&](const auto& entry) { return entry.first == input.key; });
    if (held)
        temporary_.unpin(keycode); // one pin per held key
    else
        held_keys_.emplace_back(input.key, keycode);
    return {};
}

Status X11InputSink::send_text(char32_t character) {
    const KeyCode keycode = TRY(temporary_.bind(keysym_for_character(character)));
    fake_key(keycode, true);
    fake_key(keycode, false);
    temporary_.unpin(keycode);
    return {};
}

void X11InputSink::send_wheel(std::int32_t steps) {
    const unsigned button = steps < 0 ? kWheelUpButton : kWheelDownButton;
    const std::int32_t clicks =
        std::min(std::abs(std::max(steps, -kMaxWheelClicks)), kMaxWheelClicks);
    for (std::int32_t click = 0; click < clicks; ++click) {
        fake_button(button, true);
        fake_button(button, false);
    }
}

void X11InputSink::send_button(const MouseButtonInput& input) {
    const unsigned button = x_button_of(input.button);
    fake_button(button, input.down);
    const auto held = std::find(held_buttons_.begin(), held_buttons_.end(), button);
    if (input.down && held == held_buttons_.end())
        held_buttons_.push_back(button);
    if (!input.down && held != held_buttons_.end())
        held_buttons_.erase(held);
}

std::optional<X11InputSink::KeymapKey> X11InputSink::keymap_key_for(char32_t character) {
    KeySym wanted = keysym_for_character(character);
    KeySym lower = NoSymbol;
    KeySym upper = NoSymbol;
    XConvertCase(wanted, &lower, &upper);
    int min_keycode = 0;
    int max_keycode = 0;
    XDisplayKeycodes(display_, &min_keycode, &max_keycode);
    int per_keycode = 0;
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(min_keycode),
                                      max_keycode - min_keycode + 1, &per_keycode);
    if (map == nullptr)
        return std::nullopt;
    // The first group's two levels; a lone lower-case letter on a key stands
    // for both cases, as in the core protocol.
    auto level_of = [&](int keycode) -> int {
        const KeySym* syms = map + (keycode - min_keycode) * per_keycode;
        KeySym first = syms[0];
        KeySym second = per_keycode > 1 ? syms[1] : NoSymbol;
        if (first == wanted)
            return 0;
        if (second == wanted ||
            (second == NoSymbol && upper == wanted && first == lower && lower != upper))
            return 1;
        return -1;
    };
    std::optional<KeymapKey> found;
    for (int level : {0, 1}) {
        for (int keycode = min_keycode; keycode <= max_keycode && !found; ++keycode) {
            if (temporary_.bound_keycode(wanted) == keycode || level_of(keycode) != level)
                continue;
            found = KeymapKey{static_cast<KeyCode>(keycode), level};
        }
    }
    XFree(map);
    return found;
}

std::optional<LayoutKey> X11InputSink::layout_key_for(char32_t character) {
    refresh_keyboard_mapping();
    const std::optional<KeymapKey> found = keymap_key_for(character);
    if (!found)
        return std::nullopt;
    return LayoutKey{.needs_shift = found->level == 1};
}

bool X11InputSink::can_deliver(const InputEvent& event) {
    const auto* key = std::get_if<KeyInput>(&event);
    return !key || !key->key.is_character() || layout_key_for(key->key.character).has_value();
}

InputSinkFactory x11_input_sink_factory() {
    return []() -> Result<std::unique_ptr<InputSink>> {
        auto sink = TRY(X11InputSink::open());
        return std::unique_ptr<InputSink>(std::move(sink));
    };
}

} // namespace kestrelon
