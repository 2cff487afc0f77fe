#pragma once

// Spare keycodes lent to keysyms the keyboard map lacks (F13-F18 on many
// layouts, any Unicode character). A keycode is spare when it carries no
// keysym at all. An X client looks a keysym up when it processes the key
// event, not when the event is sent, so a keycode must keep its keysym for a
// grace period after its last use: bindings rotate over several keycodes and
// are restored to NoSymbol only once that period has passed.

#include "core/result.h"

#include <chrono>
#include <vector>

// Xlib stays out of our headers: it defines a macro named Status.
struct _XDisplay;

namespace kestrelon {

using X11KeySym = unsigned long;
using X11KeyCode = unsigned char;

class X11TemporaryKeymap {
public:
    static constexpr std::size_t kRotation = 8;
    static constexpr std::chrono::milliseconds kGracePeriod{15};

    explicit X11TemporaryKeymap(_XDisplay* display) : display_(display) {}

    // A keycode that produces `keysym` on its first two levels, pinned until
    // unpin(). Reuses a binding of the same keysym; otherwise takes a free
    // spare keycode, or the least recently used unpinned one after its grace
    // period.
    Result<X11KeyCode> bind(X11KeySym keysym);
    void unpin(X11KeyCode keycode);
    // The keycode currently bound to `keysym` here, or 0.
    X11KeyCode bound_keycode(X11KeySym keysym) const;
    bool has_bindings() const;
    // Waits out the grace period of the newest use, then gives every unpinned
    // keycode back its NoSymbol.
    void restore_unpinned();

private:
    using Clock = std::chrono::steady_clock;
    struct Slot {
        X11KeyCode keycode = 0;
        X11KeySym keysym = 0; // 0 (NoSymbol) while free
        int pins = 0;
        Clock::time_point last_use{};
    };

    void find_spare_keycodes();
    bool is_spare_on_server(X11KeyCode keycode) const;
    Slot* choose_slot();
    void map_keycode(X11KeyCode keycode, X11KeySym keysym);

    _XDisplay* display_;
    std::vector<Slot> slots_;
    bool searched_ = false;
};

} // namespace kestrelon
