#pragma once

// The keyboard layout the compositor uses right now: a wl_keyboard on the
// seat, whose keymap event (sent at once, and again whenever the user
// switches layouts) is kept as a SeatKeymap. Compositors that take keys as
// evdev keycodes (KWin's fake input, Mutter's remote desktop) need it to
// find the key for a keysym.

#include "core/result.h"
#include "platform/wayland/seat_keymap.h"
#include "platform/wayland/wayland_globals.h"

#include <optional>
#include <string>
#include <string_view>

struct wl_seat;
struct wl_keyboard;

namespace kestrelon {

class SeatKeyboard {
public:
    // Binds the seat's keyboard and waits for its first keymap.
    static Result<std::unique_ptr<SeatKeyboard>> open(WaylandGlobals& globals);
    ~SeatKeyboard();
    SeatKeyboard(const SeatKeyboard&) = delete;
    SeatKeyboard& operator=(const SeatKeyboard&) = delete;

    // The latest keymap (a round trip on the connection takes in a change).
    const SeatKeymap& keymap() const { return *keymap_; }

    void take_keymap(std::string_view text);

private:
    SeatKeyboard() = default;

    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    std::optional<SeatKeymap> keymap_;
    std::string keymap_error_;
};

} // namespace kestrelon
