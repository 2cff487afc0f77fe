#pragma once

// The request envelope both command surfaces share, the page's bridge and
// the control socket: a JSON object naming a command and its arguments,
//
//     {"cmd": "set_active_profile", "args": {"profileId": "gemini"}}
//
// and, going back, a command's outcome as a value or one line of error text.
// Each surface names itself in its refusals ("Invalid bridge request: ..."),
// so a caller can tell which door turned it away.

#include "core/commands/command_dispatcher.h"
#include "core/json.h"
#include "core/result.h"

#include <string>
#include <string_view>

namespace kestrelon {

struct RequestEnvelope {
    std::string command;
    // {} when "args" is absent or null; any other non-object is refused.
    Json arguments;
};

// Parses one envelope. `surface` names the door in the error text:
// "Invalid <surface>: not JSON".
Result<RequestEnvelope> parse_envelope(std::string_view text, std::string_view surface);

// The command's value, or its error text: the text itself when the handler
// gave a string, its JSON text otherwise.
Result<Json> outcome_result(const CommandOutcome& outcome);

} // namespace kestrelon
