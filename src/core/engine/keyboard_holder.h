#pragma once

// The engine's keyboard: a synthesiser created lazily when the first key or
// scroll step needs it, and re-created no more often than every 2 seconds
// while creation keeps failing, so a broken platform is not hammered every
// tick. Owned by the engine thread; no lock.

#include "core/engine/key_binding.h"
#include "core/input/input_sink.h"
#include "core/input/synthesiser.h"
#include "core/monotonic_time.h"
#include "core/result.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kKeyboardUnavailableText =
    "Keyboard input is unavailable. Retrying shortly.";
inline constexpr std::string_view kKeyFailurePrefix = "Keyboard input failed for ";
inline constexpr std::string_view kScrollFailurePrefix = "Controller scrolling failed: ";
inline constexpr std::chrono::seconds kKeyboardRetryGap{2};

class KeyboardHolder {
public:
    explicit KeyboardHolder(InputSinkFactory factory);

    // The synthesiser, creating it when missing and the last attempt lies
    // more than 2 s back; otherwise kKeyboardUnavailableText.
    Result<Synthesiser*> obtain(MonotonicTime now);

    // Presses the modifiers in order, clicks the key, releases the pressed
    // modifiers in reverse; the first failure wins, e.g.
    // "Keyboard input failed for Shift: <the synthesiser's text>".
    Status send_chord(const KeyChord& chord, MonotonicTime now);

    // Chords in order, stopping at the first failure; nothing succeeds
    // without touching the synthesiser.
    Status send_binding(const KeyBinding& binding, MonotonicTime now);

    // One wheel event of `steps` notches (positive steps scroll down); errors
    // are "Controller scrolling failed: <text>" or the unavailable text.
    Status scroll(std::int32_t steps, MonotonicTime now);

    // Releases every key the synthesiser still holds (one whose release
    // failed); nothing when it holds none or does not exist.
    void release_all();

    bool has_synthesiser() const { return synthesiser_.has_value(); }

private:
    InputSinkFactory factory_;
    std::optional<Synthesiser> synthesiser_;
    std::optional<MonotonicTime> last_attempt_;
};

} // namespace kestrelon
