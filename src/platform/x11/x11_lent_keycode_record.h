#pragma once

// The record of spare keycodes lent out, kept on the X server where a later
// run finds it: a property of the root window listing (owner, keycode,
// keysym) for every keycode a keymap of ours has lent. The owner is a small
// unmapped window of the lending connection, marked with a random token, so
// the server itself destroys it when that connection ends, however the
// process ended (and a window that later gets the same id lacks the token). A lent keycode
// whose owner window is gone was left behind by a run that died before it
// could give its keycodes back (a kill during typing); reclaim_abandoned()
// gives those keycodes back, unless another client has remapped them since.

#include <cstddef>

// Xlib stays out of our headers: it defines a macro named Status.
struct _XDisplay;

namespace kestrelon {

using X11KeySym = unsigned long;
using X11KeyCode = unsigned char;

class X11LentKeycodeRecord {
public:
    explicit X11LentKeycodeRecord(_XDisplay* display);
    // Ends this owner; keycodes still recorded for it become abandoned.
    ~X11LentKeycodeRecord();
    X11LentKeycodeRecord(const X11LentKeycodeRecord&) = delete;
    X11LentKeycodeRecord& operator=(const X11LentKeycodeRecord&) = delete;

    // Records that this owner lends `keycode` to `keysym`, replacing what it
    // recorded for the keycode before. Call it before mapping the keycode, so
    // a kill in between leaves a record that reclaim checks, not a mapping
    // nobody knows about.
    void record_lent(X11KeyCode keycode, X11KeySym keysym);
    // Forgets everything this owner recorded (its keycodes are given back).
    void forget_all();
    // Gives back (NoSymbol) every recorded keycode whose owner is gone and
    // which still carries the recorded keysym, and drops their records.
    // Returns how many keycodes it gave back.
    std::size_t reclaim_abandoned();

private:
    _XDisplay* display_;
    unsigned long root_;
    unsigned long owner_;
    unsigned long property_;
    unsigned long token_;
};

} // namespace kestrelon
