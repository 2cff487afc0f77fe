#pragma once

// The clipboard on GNOME Shell, through Kestrelon's shell extension
// (shell-extension/paste_service.js), which exports dev.kestrelon.Paste at
// /dev/kestrelon/Paste on the shell's bus name: Save(), Offer(s),
// WaitPasted(u), Restore(). The user's content stays inside the shell; the
// extension tells when a window has asked for the offered text. It works
// whichever way the keys go (the portal or Mutter's own interface), since
// GNOME 43 offers no clipboard to other clients outside Mutter's internal
// remote desktop.
//     session.clipboards = gnome_shell_clipboard_factory();

#include "core/input/clipboard.h"

#include <string>
#include <string_view>

namespace kestrelon {

// Fails, saying what the user must do, when the extension does not answer.
ClipboardFactory gnome_shell_clipboard_factory();

// The one line a failed call to the extension becomes: `error_name` is the
// D-Bus error's name, `message` its text. A shell without the extension's
// paste object (not enabled, or an older one still loaded) says how to get it.
std::string gnome_paste_failure_text(std::string_view method, std::string_view error_name,
                                     std::string_view message);

} // namespace kestrelon
