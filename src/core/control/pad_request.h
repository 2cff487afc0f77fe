#pragma once

// The automation pad's requests on the control socket, validated:
//
//     {"cmd": "app:pad_connect", "args": {"name": "Test pad"}}      name optional
//     {"cmd": "app:pad_set", "args": {"inputs": {"south": 1, "left_x": -0.5}}}
//     {"cmd": "app:pad_disconnect"}
//
// Inputs use the controller-state names: buttons take 0 or 1; sticks -1 to
// 1 with Y positive upwards; triggers 0 to 1. A value may also be given as
// the text of a number ("0.5"), which is how kestrelon-cli passes what the
// user typed.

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

// The request of a pad command, or the one-line reason it is refused.
Result<PadRequest> parse_pad_request(std::string_view command, const Json& arguments);

} // namespace kestrelon
