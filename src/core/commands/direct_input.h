#pragma once

// The direct input commands: one key with modifiers, a relative mouse move,
// a mouse click and typing a text, each through a fresh synthesiser over a
// new input sink, which releases whatever it still holds when the call ends.
// Every name is resolved before anything is sent. The errors are the
// commands' texts ("Unknown key: F5", "Failed to type text: ...").

#include "core/input/input_sink.h"
#include "core/log_sink.h"
#include "core/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

class DirectInput {
public:
    DirectInput(InputSinkFactory make_sink, LogSink& log);

    Status synthesize_key(std::string_view key, const std::vector<std::string>& modifiers);
    Status move_mouse(std::int32_t dx, std::int32_t dy);
    Status click_mouse(std::string_view button);
    // Logs "📝 Typing text: " with the first 50 characters, and on success
    // "📝 Text typed successfully".
    Status type_text(std::string_view text);

private:
    InputSinkFactory make_sink_;
    LogSink& log_;
};

} // namespace kestrelon
