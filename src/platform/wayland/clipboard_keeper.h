#pragma once

// The clipboard keeper: a small process that takes the clipboard with the
// user's content, every type of it, and serves it until another copy
// replaces it, as a copy by the user's own program would. Kestrelon hands
// the content over instead of serving it itself, so the content outlives
// Kestrelon (which may quit, or crash, right after a paste) the way the
// user's copy outlived the program that made it.
//
//     TRY(hand_to_clipboard_keeper(keeper_path, saved));   // Kestrelon's side
//     return clipboard_keeper_main();                        // the keeper's main()

#include "core/input/clipboard_content.h"
#include "core/result.h"

#include <string>

namespace kestrelon {

// The keeper's executable, installed beside Kestrelon's.
inline constexpr std::string_view kClipboardKeeperName = "kestrelon-clipboard-keeper";

// Starts the keeper at `keeper_path` with `content` and returns once it
// owns the clipboard; fails with the keeper's one line when it could not.
Status hand_to_clipboard_keeper(const std::string& keeper_path, const ClipboardContent& content);

// The keeper: reads the encoded content on standard input, takes the
// clipboard, then leaves a child serving it (detached from the caller, its
// streams on /dev/null) and exits 0. A failure is one line on standard
// output and exit status 1.
int clipboard_keeper_main();

} // namespace kestrelon
