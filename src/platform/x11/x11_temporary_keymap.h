#pragma once

// Spare keycodes lent to keysyms the keyboard map lacks (F13-F18 on many
// layouts, any Unicode character). A keycode is spare when it carries no
// keysym at all. An X client looks a keysym up when it processes the key
// event, not when the event is sent, so a lent keycode keeps its keysym for
// as long as possible: bindings rotate over several keycodes, a keycode is
// rebound only a grace period after its last use, and everything is given
// back (NoSymbol) when the keymap object goes, after a longer settling time.
// A run killed before it could give its keycodes back leaves them recorded
// on the server (X11LentKeycodeRecord); a new keymap takes those back first.

#include "core/result.h"
#include "platform/x11/x11_lent_keycode_record.h"

#include <chrono>
#include <vector>

namespace kestrelon {

class X11TemporaryKeymap {
public:
    // A client that reads its events late (a busy machine, a terminal
    // redrawing) looks the keysym up late: with few keycodes and a short
    // grace, dictated text came out with letters of later words. An
    // utterance rarely has more distinct characters than this rotation, so
    // its keycodes are not rebound at all.
    static constexpr std::size_t kRotation = 64;
    static constexpr std::chrono::milliseconds kGracePeriod{150};
    static constexpr std::chrono::milliseconds kSettlePeriod{200};

    // Takes back the keycodes that runs which died left lent.
    explicit X11TemporaryKeymap(_XDisplay* display);
    // Gives every lent keycode back.
    ~X11TemporaryKeymap() { restore_all(); }
    X11TemporaryKeymap(const X11TemporaryKeymap&) = delete;
    X11TemporaryKeymap& operator=(const X11TemporaryKeymap&) = delete;

    // A keycode that produces `keysym` on its first two levels, pinned until
    // unpin(). Reuses a binding of the same keysym; otherwise takes a free
    // spare keycode, or the least recently used unpinned one after its grace
    // period. When none is free, it first takes back keycodes that runs
    // which died since this keymap started left lent.
    Result<X11KeyCode> bind(X11KeySym keysym);
    void unpin(X11KeyCode keycode);
    // The keycode currently bound to `keysym` here, or 0.
    X11KeyCode bound_keycode(X11KeySym keysym) const;
    // Waits out the settling time after the newest use, then gives every
    // lent keycode back its NoSymbol, pinned or not.
    void restore_all();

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
    X11LentKeycodeRecord record_;
    std::vector<Slot> slots_;
    bool searched_ = false;
};

} // namespace kestrelon
