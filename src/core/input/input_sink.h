#pragma once

// Where synthetic input goes: the platform's input queue (XTest on X11) or a
// recorder in tests. A sink is what "creating the synthesiser" opens; the
// factory's failure is the synthesiser being unavailable.

#include "core/input/input_event.h"
#include "core/result.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace kestrelon {

// The key that produces a character on the current keyboard layout: whether
// it needs Shift (its second level). The sink itself finds the key again
// when the character key is sent.
struct LayoutKey {
    bool needs_shift = false;
};

class InputSink {
public:
    virtual ~InputSink() = default;

    // Sends the events in order as one batch (one SendInput call). The error
    // is the platform's own one-line description.
    virtual Status send(std::span<const InputEvent> events) = 0;

    // The layout key for a character, or nullopt when no key produces it.
    virtual std::optional<LayoutKey> layout_key_for(char32_t character) = 0;

    // Whether the event arrives as it is on this backend. X11 lends keycodes
    // and a wlroots virtual keyboard carries its own keymap, so they deliver
    // any named key and any typed character; a compositor that takes only
    // the seat's keys (KWin's fake input, Mutter's remote desktop) delivers
    // only what the layout has: no F13 on a stock layout (its key types
    // XF86Tools), no 'é' on a US one. A character key (a chord's letter)
    // needs a key of the layout everywhere.
    virtual bool can_deliver(const InputEvent& event) = 0;
};

// Creates a sink; an error means input synthesis is unavailable right now.
using InputSinkFactory = std::function<Result<std::unique_ptr<InputSink>>()>;

} // namespace kestrelon
