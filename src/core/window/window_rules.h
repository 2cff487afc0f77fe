#pragma once

// The fixed rules that turn a foreground window into a WindowContext:
// executable name -> display name -> classification id, and the file an
// editor names in its title.
//
//     window_context_of(ForegroundWindow{"main.rs - project - Visual Studio Code", "Code.exe"})
//       == {"Visual Studio Code", ..., "main.rs", "rs", "vscode"}

#include "core/window/window_context.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

// The record for a window, or the empty-window record for nullopt.
WindowContext window_context_of(const std::optional<ForegroundWindow>& window);

// "Unknown" without a name; otherwise the name without its ".exe" suffixes
// (case-sensitive, repeated), replaced by the display-name table's text when
// its lower case is listed there ("Code.exe" -> "Visual Studio Code",
// "konsole" -> "Terminal").
std::string display_name_of(const std::optional<std::string>& executable_name);

// The classification id of a display name ("Xcode" -> "xcode", "Microsoft
// Edge" -> "microsoft").
std::string app_id_of(std::string_view display_name);

// The keys that paste the clipboard into a window: Ctrl+Shift+V in a
// terminal (whose Ctrl+V is a key of its own for the program inside, a
// literal-next in a shell), Ctrl+V anywhere else.
enum class PasteKeys : std::uint8_t { CtrlV, CtrlShiftV };
PasteKeys paste_keys_of(const WindowContext& context);

struct EditorFile {
    std::optional<std::string> name;
    std::optional<std::string> extension;
};

// The file an editor window's title names; both members null unless the id
// is "vscode" or "cursor" and the title carries an editor marker.
EditorFile editor_file_of(std::string_view app_id, std::string_view title);

} // namespace kestrelon
