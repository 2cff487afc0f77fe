#pragma once

// The control socket's wire format: one JSON object per line,
//
//     {"cmd": "get_engine_state", "args": {}}
//
// answered with one line, {"ok": true, "value": ...} or
// {"ok": false, "error": TEXT, "kind": KIND}. The request is the envelope
// of request_envelope.h. KIND says whether a command ran and failed
// ("command") or the request was refused and nothing ran ("request": a bad
// line, an unknown command or ill-typed arguments, a refused pad request),
// so a client can tell the two apart without parsing error texts.

#include "core/commands/command_dispatcher.h"
#include "core/commands/request_envelope.h"
#include "core/json.h"
#include "core/result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrelon {

// The longest request line accepted, without its line break.
inline constexpr std::size_t kMaxControlLineBytes = std::size_t{1} << 20;
inline constexpr std::string_view kLineTooLongText =
    "Invalid request: the line is longer than 1 MiB";

// The request the app serves beside the seventeen commands: raise and focus
// the main window.
inline constexpr std::string_view kShowWindowCommand = "app:show";

using ControlRequest = RequestEnvelope;

// Parses one request line (without its line break). The error is one line
// of text for the answer.
Result<ControlRequest> parse_control_request(std::string_view line);

enum class ControlErrorKind { Command, Request };

// One answer line, ending in "\n". Text that is not valid UTF-8 is carried
// with replacement characters rather than dropped.
std::string control_value_answer(const Json& value);
std::string control_error_answer(std::string_view text, ControlErrorKind kind);
std::string control_answer(const Result<Json>& outcome, ControlErrorKind error_kind);
std::string control_answer(const CommandOutcome& outcome);

} // namespace kestrelon
