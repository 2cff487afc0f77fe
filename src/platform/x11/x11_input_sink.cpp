#include "platform/x11/x11_input_sink.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status // Xlib's macro; ours is kestrelon::Status

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kestrelon {
namespace {

constexpr unsigned kWheelUpButton = 4;
constexpr unsigned kWheelDownButton = 5;

bool is_high_surrogate(std::uint16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(std::uint16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

std::uint16_t virtual_key_for_character(char32_t character) {
    if (character >= U'a' && character <= U'z')
        return static_cast<std::uint16_t>(character - U'a' + U'A');
    if ((character >= U'A' && character <= U'Z') || (character >= U'0' && character <= U'9'))
        return static_cast<std::uint16_t>(character);
    switch (character) {
    case U' ':
        return vk::kSpace;
    case U'\t':
        return vk::kTab;
    case U'\n':
    case U'\r':
        return vk::kReturn;
    default:
        return 0;
    }
}

} // namespace

KeySym keysym_for_virtual_key(std::uint16_t virtual_key) {
    if (virtual_key >= 'A' && virtual_key <= 'Z')
        return XK_a + (virtual_key - 'A');
    if (virtual_key >= '0' && virtual_key <= '9')
        return XK_0 + (virtual_key - '0');
    if (virtual_key >= vk::kF1 && virtual_key < vk::kF1 + 24)
        return XK_F1 + (virtual_key - vk::kF1);
    switch (virtual_key) {
    case vk::kBack:
        return XK_BackSpace;
    case vk::kTab:
        return XK_Tab;
    case vk::kReturn:
        return XK_Return;
    case vk::kShift:
    case 0xA0: // left Shift
        return XK_Shift_L;
    case 0xA1:
        return XK_Shift_R;
    case vk::kControl:
    case 0xA2: // left Control
        return XK_Control_L;
    case 0xA3:
        return XK_Control_R;
    case vk::kMenu:
    case 0xA4: // left Alt
        return XK_Alt_L;
    case 0xA5:
        return XK_Alt_R;
    case vk::kLeftWin:
        return XK_Super_L;
    case 0x5C: // right Windows key
        return XK_Super_R;
    case vk::kEscape:
        return XK_Escape;
    case vk::kSpace:
        return XK_space;
    case vk::kPrior:
        return XK_Prior;
    case vk::kNext:
        return XK_Next;
    case vk::kEnd:
        return XK_End;
    case vk::kHome:
        return XK_Home;
    case vk::kLeft:
        return XK_Left;
    case vk::kUp:
        return XK_Up;
    case vk::kRight:
        return XK_Right;
    case vk::kDown:
        return XK_Down;
    case 0x2D:
        return XK_Insert;
    case vk::kDelete:
        return XK_Delete;
    default:
        return NoSymbol;
    }
}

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
    for (auto& [unit, keycode] : held_unicode_) {
        fake_key(keycode, false);
        temporary_.unpin(keycode);
    }
    for (auto keycode = held_keys_.rbegin(); keycode != held_keys_.rend(); ++keycode) {
        fake_key(*keycode, false);
        temporary_.unpin(*keycode);
    }
    for (unsigned button : held_buttons_)
        fake_button(button, false);
    temporary_.restore_all();
    XCloseDisplay(display_);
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
        if (const auto* key = std::get_if<KeyboardInput>(&event))
            status = (key->flags & key_flags::kUnicode) ? send_unicode(*key) : send_key(*key);
        else
            status = send_mouse(std::get<MouseInput>(event));
        if (!status)
            break;
    }
    // A round trip: the events are in the server's queue when send returns.
    XSync(display_, False);
    return status;
}

Result<KeyCode> X11InputSink::keycode_for_virtual_key(std::uint16_t virtual_key, bool pressing) {
    KeySym keysym = keysym_for_virtual_key(virtual_key);
    if (keysym == NoSymbol)
        return fail("no X key for virtual key " + hex(virtual_key));
    if (KeyCode lent = temporary_.bound_keycode(keysym); lent != 0)
        return pressing ? temporary_.bind(keysym) : Result<KeyCode>(lent);
    if (KeyCode keycode = XKeysymToKeycode(display_, keysym); keycode != 0)
        return keycode;
    if (!pressing)
        return KeyCode{0}; // never pressed, nothing to release
    return temporary_.bind(keysym);
}

Status X11InputSink::send_key(const KeyboardInput& key) {
    bool down = (key.flags & key_flags::kKeyUp) == 0;
    KeyCode keycode = 0;
    if (key.scan_code != 0) {
        int min_keycode = 0;
        int max_keycode = 0;
        XDisplayKeycodes(display_, &min_keycode, &max_keycode);
        if (key.scan_code < min_keycode || key.scan_code > max_keycode)
            return fail("keycode " + std::to_string(key.scan_code) + " is outside the keyboard");
        keycode = static_cast<KeyCode>(key.scan_code);
    } else {
        keycode = TRY(keycode_for_virtual_key(key.virtual_key, down));
        if (keycode == 0)
            return {};
    }
    fake_key(keycode, down);
    auto held = std::find(held_keys_.begin(), held_keys_.end(), keycode);
    if (down && held == held_keys_.end())
        held_keys_.push_back(keycode);
    if (!down && held != held_keys_.end()) {
        held_keys_.erase(held);
        temporary_.unpin(keycode);
    }
    return {};
}

Status X11InputSink::send_unicode(const KeyboardInput& key) {
    std::uint16_t unit = key.unicode_unit;
    if (key.flags & key_flags::kKeyUp) {
        auto held = held_unicode_.find(unit);
        if (held == held_unicode_.end())
            return {}; // the high half of a pair, or never pressed
        fake_key(held->second, false);
        temporary_.unpin(held->second);
        held_unicode_.erase(held);
        return {};
    }
    if (is_high_surrogate(unit)) {
        pending_high_surrogate_ = unit;
        return {};
    }
    char32_t character = unit;
    if (is_low_surrogate(unit)) {
        if (pending_high_surrogate_ == 0)
            return fail("a low surrogate arrived without its high half");
        character =
            0x10000 + ((char32_t{pending_high_surrogate_} - 0xD800) << 10) + (unit - 0xDC00);
    }
    pending_high_surrogate_ = 0;
    KeyCode keycode = TRY(temporary_.bind(keysym_for_character(character)));
    fake_key(keycode, true);
    held_unicode_[unit] = keycode;
    return {};
}

Status X11InputSink::send_mouse(const MouseInput& mouse) {
    if (mouse.flags & mouse_flags::kMove)
        XTestFakeRelativeMotionEvent(display_, mouse.dx, mouse.dy, CurrentTime);
    struct ButtonFlag {
        std::uint32_t flag;
        unsigned button;
        bool down;
    };
    static constexpr ButtonFlag kButtonFlags[] = {
        {mouse_flags::kLeftDown, 1, true},   {mouse_flags::kLeftUp, 1, false},
        {mouse_flags::kRightDown, 3, true},  {mouse_flags::kRightUp, 3, false},
        {mouse_flags::kMiddleDown, 2, true}, {mouse_flags::kMiddleUp, 2, false},
    };
    for (const ButtonFlag& entry : kButtonFlags) {
        if ((mouse.flags & entry.flag) == 0)
            continue;
        fake_button(entry.button, entry.down);
        auto held = std::find(held_buttons_.begin(), held_buttons_.end(), entry.button);
        if (entry.down && held == held_buttons_.end())
            held_buttons_.push_back(entry.button);
        if (!entry.down && held != held_buttons_.end())
            held_buttons_.erase(held);
    }
    if (mouse.flags & mouse_flags::kWheel) {
        // Positive amounts turn the wheel away from the user: up.
        wheel_remainder_ += mouse.mouse_data;
        std::int32_t clicks = wheel_remainder_ / kWheelDelta;
        wheel_remainder_ -= clicks * kWheelDelta;
        unsigned button = clicks > 0 ? kWheelUpButton : kWheelDownButton;
        for (std::int32_t click = 0; click < std::abs(clicks); ++click) {
            fake_button(button, true);
            fake_button(button, false);
        }
    }
    return {};
}

std::optional<LayoutKey> X11InputSink::layout_key_for(char32_t character) {
    refresh_keyboard_mapping();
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
    std::optional<LayoutKey> found;
    for (int level : {0, 1}) {
        for (int keycode = min_keycode; keycode <= max_keycode && !found; ++keycode) {
            if (temporary_.bound_keycode(wanted) == keycode || level_of(keycode) != level)
                continue;
            found = LayoutKey{.virtual_key = virtual_key_for_character(character),
                              .scan_code = static_cast<std::uint16_t>(keycode),
                              .needs_shift = level == 1};
        }
    }
    XFree(map);
    return found;
}

InputSinkFactory x11_input_sink_factory() {
    return []() -> Result<std::unique_ptr<InputSink>> {
        auto sink = TRY(X11InputSink::open());
        return std::unique_ptr<InputSink>(std::move(sink));
    };
}

} // namespace kestrelon
