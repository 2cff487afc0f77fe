#include "core/control/pad_request.h"

#include <charconv>
#include <cmath>

namespace kestrelon {
namespace {

// The value's text as the user wrote it, for error texts.
std::string shown(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

Result<double> number_of(std::string_view name, const Json& value) {
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        double number = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (!text.empty() && error == std::errc() && end == text.data() + text.size() &&
            std::isfinite(number))
            return number;
    }
    return fail("Invalid value for " + std::string(name) + ": " + shown(value) + " (not a number)");
}

bool is_trigger(ControllerAxis axis) {
    return axis == ControllerAxis::LeftTrigger || axis == ControllerAxis::RightTrigger;
}

Result<PadInputValue> parse_input(const std::string& name, const Json& value) {
    const double number = TRY(number_of(name, value));
    const std::string invalid = "Invalid value for " + name + ": " + shown(value);
    if (auto button = parse_controller_button(name)) {
        if (number != 0 && number != 1)
            return fail(invalid + " (a button takes 0 or 1)");
        return PadInputValue{*button, static_cast<float>(number)};
    }
    if (auto axis = parse_controller_axis(name)) {
        const double low = is_trigger(*axis) ? 0 : -1;
        if (number < low || number > 1)
            return fail(invalid + (is_trigger(*axis) ? " (from 0 to 1)" : " (from -1 to 1)"));
        return PadInputValue{*axis, static_cast<float>(number)};
    }
    return fail("Unknown pad input: " + name);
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
