#include "core/control/pad_request.h"

#include "core/json_text.h"

#include <charconv>
#include <cmath>

namespace kestrelon {
namespace {

// The value as sent, for error texts.
std::string shown(const Json& value) {
    return json_text(value);
}

// Numbers only, so that the socket and kestrelon-cli (which reads what the
// user typed with pad_value_from_text) follow one rule; a button also takes
// true and false.
Result<double> number_of(const std::string& name, const Json& value, bool is_button) {
    if (value.is_number())
        return value.get<double>();
    if (is_button && value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    return fail("Invalid value for " + name + ": " + shown(value) + " (not a number)");
}

bool is_trigger(ControllerAxis axis) {
    return axis == ControllerAxis::LeftTrigger || axis == ControllerAxis::RightTrigger;
}

Result<PadInputValue> parse_input(const std::string& name, const Json& value) {
    const auto button = parse_controller_button(name);
    const auto axis = parse_controller_axis(name);
    if (!button && !axis)
        return fail("Unknown pad input: " + name);
    const double number = TRY(number_of(name, value, button.has_value()));
    const std::string invalid = "Invalid value for " + name + ": " + shown(value);
    if (button) {
        if (number != 0 && number != 1)
            return fail(invalid + " (a button takes 0 or 1)");
        return PadInputValue{*button, static_cast<float>(number)};
    }
    const double low = is_trigger(*axis) ? 0 : -1;
    if (number < low || number > 1)
        return fail(invalid + (is_trigger(*axis) ? " (from 0 to 1)" : " (from -1 to 1)"));
    return PadInputValue{*axis, static_cast<float>(number)};
}

Result<PadRequest> parse_connect(const Json& arguments) {
    auto name = arguments.find("name");
    if (name == arguments.end() || name->is_null())
        return PadConnect{std::string(kDefaultPadName)};
    if (!name->is_string() || name->get<std::string>().empty())
        return fail("app:pad_connect: \"name\" must be a non-empty string");
    return PadConnect{name->get<std::string>()};
}

Result<PadRequest> parse_inputs(const Json& inputs) {
    PadSet set;
    for (const auto& [name, value] : inputs.items())
        set.inputs.push_back(TRY(parse_input(name, value)));
    return set;
}

Result<PadRequest> parse_set(const Json& arguments) {
    if (!arguments.is_object() || !arguments.contains("inputs") ||
        !arguments.at("inputs").is_object() || arguments.at("inputs").empty())
        return fail("app:pad_set: \"inputs\" must be an object naming at least one input");
    return parse_inputs(arguments.at("inputs"));
}

} // namespace

Json pad_value_from_text(std::string_view text) {
    // JSON's reader keeps "1" an integer and reads a number too small for a
    // double ("1e-400") as 0 rather than refusing it.
    if (!json_nested_too_deeply(text)) {
        Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (value.is_number() || value.is_boolean())
            return value;
    }
    // Forms JSON lacks but people type, such as ".5".
    double number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (!text.empty() && error == std::errc() && end == text.data() + text.size() &&
        std::isfinite(number))
        return number;
    return std::string(text);
}

bool is_pad_command(std::string_view command) {
    return command == kPadConnectCommand || command == kPadSetCommand ||
           command == kPadDisconnectCommand;
}

Result<PadRequest> parse_pad_request(std::string_view command, const Json& arguments) {
    if (command == kPadConnectCommand)
        return parse_connect(arguments);
    if (command == kPadSetCommand)
        return parse_set(arguments);
    if (command == kPadDisconnectCommand)
        return PadDisconnect{};
    return fail("Unknown pad request: " + std::string(command));
}

} // namespace kestrelon
