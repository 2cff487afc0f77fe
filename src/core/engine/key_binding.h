#pragma once

// What an action sends: a chord (modifiers held around one key), a sequence
// of chords sent back to back, or nothing. Bindings live in static tables,
// so a KeyBinding only views chords it does not own.

#include "core/input/key.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace kestrelon {

// Modifiers in press order, then the key: Alt+Shift+n is
// KeyChord({Modifier::Alt, Modifier::Shift}, Key::character_key(U'n')).
class KeyChord {
public:
    static constexpr std::size_t kMaxModifiers = 4;

    constexpr KeyChord() = default;
    constexpr explicit KeyChord(Key key) : key_(key) {}
    constexpr KeyChord(std::initializer_list<Modifier> modifiers, Key key) : key_(key) {
        for (Modifier modifier : modifiers) {
            if (count_ < kMaxModifiers)
                modifiers_[count_++] = modifier;
        }
    }

    constexpr std::span<const Modifier> modifiers() const { return {modifiers_.data(), count_}; }
    constexpr Key key() const { return key_; }

    constexpr bool operator==(const KeyChord& other) const {
        if (count_ != other.count_ || !(key_ == other.key_))
            return false;
        for (std::size_t i = 0; i < count_; ++i) {
            if (modifiers_[i] != other.modifiers_[i])
                return false;
        }
        return true;
    }

private:
    std::array<Modifier, kMaxModifiers> modifiers_{};
    std::size_t count_ = 0;
    Key key_{};
};

// No chords: sends nothing. One chord: a chord. Several: a sequence.
class KeyBinding {
public:
    constexpr KeyBinding() = default;
    constexpr explicit KeyBinding(std::span<const KeyChord> chords) : chords_(chords) {}

    constexpr std::span<const KeyChord> chords() const { return chords_; }
    constexpr bool sends_nothing() const { return chords_.empty(); }
    constexpr bool is_chord() const { return chords_.size() == 1; }
    constexpr bool is_sequence() const { return chords_.size() > 1; }

private:
    std::span<const KeyChord> chords_{};
};

// The notation of the binding tables: modifiers then the key joined with "+"
// ("Alt+Shift+n", "Ctrl+c", "PageUp"), chords of a sequence joined with
// ", " ("Ctrl+v, Ctrl+j"), "" for a binding that sends nothing.
std::string keys_notation(const KeyChord& chord);
std::string keys_notation(const KeyBinding& binding);

} // namespace kestrelon
