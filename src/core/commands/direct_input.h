#pragma once

// The direct input commands: one key with modifiers, a relative mouse move,
// a mouse click and typing a text, each through a fresh synthesiser over a
// new input sink, which releases whatever it still holds when the call ends.
// Every name is resolved before anything is sent. The errors are the
// commands' texts ("Unknown key: F5", "Failed to type text: ...").
//
// Text the desktop cannot type as keys (é on a US layout under KDE) is
// pasted through the clipboard with the focused window's paste keys; where
// there is no clipboard, such text fails before anything is typed.

#include "core/input/clipboard.h"
#include "core/input/input_sink.h"
#include "core/log_sink.h"
#include "core/result.h"
#include "core/window/window_context.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

class DirectInput {
public:
    // Without a clipboard factory every character must be typeable; the
    // window source names the window that gets the paste keys.
    DirectInput(InputSinkFactory make_sink, LogSink& log, ClipboardFactory clipboards = {},
                std::shared_ptr<WindowContextSource> windows = {});

    Status synthesize_key(std::string_view key, const std::vector<std::string>& modifiers);
    Status move_mouse(std::int32_t dx, std::int32_t dy);
    Status click_mouse(std::string_view button);
    // Logs "📝 Typing text: " with the first 50 characters, and on success
    // "📝 Text typed successfully".
    Status type_text(std::string_view text);

private:
    Status deliver_text(std::string_view text);

    InputSinkFactory make_sink_;
    LogSink& log_;
    ClipboardFactory clipboards_;
    std::shared_ptr<WindowContextSource> windows_;
};

} // namespace kestrelon
