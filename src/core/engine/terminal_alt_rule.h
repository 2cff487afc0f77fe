#pragma once

// Terminal emulators whose default settings turn Alt+character into an
// 8-bit character (xterm: metaSendsEscape false, eightBitInput true), so the
// program inside never reads Alt with a letter: Claude Code types "Î" for
// Alt+Shift+n. ESC followed by the character is the form every terminal
// program reads as Alt, and every terminal passes Escape and a plain
// character on as they are; for these terminals the engine sends an Alt
// chord of a character as Escape, then the chord without Alt.

#include "core/engine/key_binding.h"

#include <string_view>
#include <vector>

namespace kestrelon {

// Whether the foreground window's executable (its file name) is one of
// those terminals.
bool alt_becomes_eight_bit(std::string_view executable_name);

// Whether any chord of the binding holds Alt around a character key.
bool has_alt_character_chord(const KeyBinding& binding);

// The binding's chords with each Alt chord of a character key replaced by
// Escape, then the same chord without Alt: Alt+Shift+n gives Escape,
// Shift+n. Other chords (Alt+Left, Ctrl+j, F13) stay as they are.
std::vector<KeyChord> escape_for_alt(const KeyBinding& binding);

} // namespace kestrelon
