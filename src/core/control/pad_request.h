#pragma once

// The automation pad's requests on the control socket, validated:
//
//     {"cmd": "app:pad_connect", "args": {"name": "Test pad"}}      name optional
//     {"cmd": "app:pad_set", "args": {"inputs": {"south": 1, "left_x": -0.5}}}
//     {"cmd": "app:pad_disconnect"}
//
// Inputs use the controller-state names: buttons take 0 or 1 (or false and
// true); sticks -1 to 1 with Y positive upwards; triggers 0 to 1. Values are
// JSON numbers, never text: kestrelon-cli turns what the user typed into one
// with pad_value_from_text, so both paths follow the one rule here.

#include "core/json.h"
#include "core/result.h"
#include "core/vocabulary.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrelon {

inline constexpr std::string_view kPadConnectCommand = "app:pad_connect";
inline constexpr std::string_view kPadSetCommand = "app:pad_set";
inline constexpr std::string_view kPadDisconnectCommand = "app:pad_disconnect";
inline constexpr std::string_view kDefaultPadName = "Kestrelon Automation Pad";

struct PadConnect {
    std::string name;
};

struct PadInputValue {
    std::variant<ControllerButton, ControllerAxis> input;
    float value = 0.0f;
};

struct PadSet {
    std::vector<PadInputValue> inputs;
};

struct PadDisconnect {};

using PadRequest = std::variant<PadConnect, PadSet, PadDisconnect>;

bool is_pad_command(std::string_view command);

// What a user typed as a value ("0.5", "1e-400", "true") as the JSON value
// it spells: a number, a boolean, or else the text itself, which
// parse_pad_request then refuses as not a number.
Json pad_value_from_text(std::string_view text);

// The request of a pad command, or the one-line reason it is refused.
Result<PadRequest> parse_pad_request(std::string_view command, const Json& arguments);

} // namespace kestrelon
