#pragma once

// The `dictation:message` payloads a speech service sends while it captures,
// one JSON object each:
//
//     {"type":"status","state":"listening"}   capture runs
//     {"type":"partial","text":"open the"}    interim text of the utterance
//     {"type":"final","text":"open the file"} the finished utterance
//     {"type":"error","message":"..."}        a recognition error
//
// A capture ends with exactly one of the states stopped, denied or
// unavailable. The speech sidecar writes these objects as JSON lines; the
// backend passes each line on to the page as the event's payload.

#include "core/json.h"
#include "core/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kDictationEvent = "dictation:message";

enum class DictationStatus { Listening, Stopped, Denied, Unavailable };

std::string_view to_string(DictationStatus status);
std::optional<DictationStatus> parse_dictation_status(std::string_view text);

// True for the states that end a capture.
bool ends_capture(DictationStatus status);

Json status_message(DictationStatus status);
Json partial_message(std::string_view text);
Json final_message(std::string_view text);
Json error_message(std::string_view message);

// Reads one line a speech sidecar wrote: a JSON object of one of the four
// shapes above, with nothing more. Anything else is an error naming the fault.
Result<Json> parse_dictation_line(std::string_view line);

// The state of a status message, or nullopt for the other types.
std::optional<DictationStatus> status_of(const Json& message);

} // namespace kestrelon
