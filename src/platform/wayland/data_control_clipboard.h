#pragma once

// The clipboard through wlr-data-control (KWin 5.27, wlroots), natively on
// a connection of its own: save() reads every type of the user's content at
// once (a compositor with no selection to announce means an empty
// clipboard, no waiting), the text is offered under the usual text types
// with a hint that keeps it out of clipboard histories, a window's read of
// it is the paste, and restore() hands the user's content, every type, to
// the clipboard keeper (clipboard_keeper.h), or empties the clipboard again.
//
//     session.clipboards = data_control_clipboard_factory(directory +
//     "/kestrelon-clipboard-keeper");

#include "core/input/clipboard.h"

#include <string>

namespace kestrelon {

// Fails when the compositor offers no data control, or the keeper is missing.
ClipboardFactory data_control_clipboard_factory(std::string keeper_path);

} // namespace kestrelon
