#include "platform/x11/x11_temporary_keymap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Status // Xlib's macro; ours is kestrelon::Status

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

namespace kestrelon {

static_assert(std::is_same_v<X11KeySym, KeySym> && std::is_same_v<X11KeyCode, KeyCode>);

namespace {

bool all_no_symbol(const KeySym* keysyms, int count) {
    return std::all_of(keysyms, keysyms + count, [](KeySym keysym) { return keysym == NoSymbol; });
}

std::string keysym_name(KeySym keysym) {
    const char* name = XKeysymToString(keysym);
    return name != nullptr ? name : "keysym " + std::to_string(keysym);
}

} // namespace

X11TemporaryKeymap::X11TemporaryKeymap(Display* display) : display_(display), record_(display) {
    record_.reclaim_abandoned();
}

void X11TemporaryKeymap::find_spare_keycodes() {
    searched_ = true;
    int min_keycode = 0;
    int max_keycode = 0;
    XDisplayKeycodes(display_, &min_keycode, &max_keycode);
    int per_keycode = 0;
    int count = max_keycode - min_keycode + 1;
    KeySym* keysyms =
        XGetKeyboardMapping(display_, static_cast<KeyCode>(min_keycode), count, &per_keycode);
    if (keysyms == nullptr)
        return;
    // From the top: the highest keycodes are the least likely to be on a
    // physical keyboard.
    for (int keycode = max_keycode; keycode >= min_keycode && slots_.size() < kRotation;
         --keycode) {
        const bool known = std::any_of(slots_.begin(), slots_.end(),
                                       [&](const Slot& slot) { return slot.keycode == keycode; });
        if (!known && all_no_symbol(keysyms + (keycode - min_keycode) * per_keycode, per_keycode))
            slots_.push_back({.keycode = static_cast<KeyCode>(keycode)});
    }
    XFree(keysyms);
}

bool X11TemporaryKeymap::is_spare_on_server(KeyCode keycode) const {
    // Another client (or another of our sinks) may have taken the keycode
    // since we last looked.
    int per_keycode = 0;
    KeySym* keysyms = XGetKeyboardMapping(display_, keycode, 1, &per_keycode);
    if (keysyms == nullptr)
        return false;
    bool spare = all_no_symbol(keysyms, per_keycode);
    XFree(keysyms);
    return spare;
}

KeyCode X11TemporaryKeymap::bound_keycode(KeySym keysym) const {
    for (const Slot& slot : slots_) {
        if (slot.keysym == keysym)
            return slot.keycode;
    }
    return 0;
}

X11TemporaryKeymap::Slot* X11TemporaryKeymap::choose_slot() {
    for (Slot& slot : slots_) {
        if (slot.keysym == NoSymbol && is_spare_on_server(slot.keycode))
            return &slot;
    }
    Slot* oldest = nullptr;
    for (Slot& slot : slots_) {
        if (slot.keysym != NoSymbol && slot.pins == 0 &&
            (oldest == nullptr || slot.last_use < oldest->last_use))
            oldest = &slot;
    }
    return oldest;
}

void X11TemporaryKeymap::map_keycode(KeyCode keycode, KeySym keysym) {
    KeySym keysyms[2] = {keysym, keysym};
    XChangeKeyboardMapping(display_, keycode, 2, keysyms, 1);
    XSync(display_, False);
}

Result<KeyCode> X11TemporaryKeymap::bind(KeySym keysym) {
    for (Slot& slot : slots_) {
        if (slot.keysym == keysym) {
            ++slot.pins;
            slot.last_use = Clock::now();
            return slot.keycode;
        }
    }
    if (!searched_)
        find_spare_keycodes();
    Slot* slot = choose_slot();
    if (slot == nullptr && record_.reclaim_abandoned() > 0) {
        find_spare_keycodes();
        slot = choose_slot();
    }
    if (slot == nullptr)
        return fail("no spare keycode is free for " + keysym_name(keysym));
    if (slot->keysym != NoSymbol)
        std::this_thread::sleep_until(slot->last_use + kGracePeriod);
    record_.record_lent(slot->keycode, keysym);
    map_keycode(slot->keycode, keysym);
    slot->keysym = keysym;
    slot->pins = 1;
    slot->last_use = Clock::now();
    return slot->keycode;
}

void X11TemporaryKeymap::unpin(KeyCode keycode) {
    for (Slot& slot : slots_) {
        if (slot.keycode == keycode && slot.pins > 0) {
            --slot.pins;
            slot.last_use = Clock::now();
        }
    }
}

void X11TemporaryKeymap::restore_all() {
    std::optional<Clock::time_point> newest;
    for (const Slot& slot : slots_) {
        if (slot.keysym != NoSymbol)
            newest = std::max(newest.value_or(slot.last_use), slot.last_use);
    }
    if (!newest)
        return;
    XSync(display_, False);
    std::this_thread::sleep_until(*newest + kSettlePeriod);
    for (Slot& slot : slots_) {
        if (slot.keysym == NoSymbol)
            continue;
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(display_, slot.keycode, 1, &none, 1);
        slot.keysym = NoSymbol;
        slot.pins = 0;
    }
    XSync(display_, False);
    record_.forget_all();
}

} // namespace kestrelon
