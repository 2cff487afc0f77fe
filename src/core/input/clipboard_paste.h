#pragma once

// Text typed as keys where the layout has them and pasted through the
// clipboard where it does not: the user's clipboard is saved before the
// first paste, each pasted run offered for one paste and the window's paste
// keys pressed until the window has taken it, and the user's content goes
// back after the last run, whatever happened in between.
//     TRY(type_and_paste(synthesiser, clipboard.get(), runs, PasteKeys::CtrlShiftV));

#include "core/input/clipboard.h"
#include "core/input/synthesiser.h"
#include "core/input/text_runs.h"
#include "core/result.h"
#include "core/window/window_rules.h"

#include <chrono>
#include <span>

namespace kestrelon {

// How long a window may take to ask for the pasted text.
inline constexpr std::chrono::milliseconds kPasteDeadline{3000};

// `clipboard` may be null only when no run is pasted.
Status type_and_paste(Synthesiser& synthesiser, Clipboard* clipboard, std::span<const TextRun> runs,
                      PasteKeys keys);

} // namespace kestrelon
