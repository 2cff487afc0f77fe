#include "core/commands/command_arguments.h"

#include "core/text/utf8.h"

#include <limits>
#include <string>

namespace kestrelon {
namespace {

bool is_int32(const Json& value) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <=
               static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    if (!value.is_number_integer())
        return false;
    const std::int64_t number = value.get<std::int64_t>();
    return number >= std::numeric_limits<std::int32_t>::min() &&
           number <= std::numeric_limits<std::int32_t>::max();
}

bool is_string_array(const Json& value) {
    if (!value.is_array())
        return false;
    for (const Json& element : value) {
        if (!element.is_string())
            return false;
    }
    return true;
}

bool has_type(const Json& value, ArgumentType type) {
    switch (type) {
    case ArgumentType::String:
        return value.is_string();
    case ArgumentType::Boolean:
        return value.is_boolean();
    case ArgumentType::Int32:
        return is_int32(value);
    case ArgumentType::StringArray:
        return is_string_array(value);
    }
    return false;
}

std::string_view expected(ArgumentType type) {
    switch (type) {
    case ArgumentType::String:
        return "expected a string";
    case ArgumentType::Boolean:
        return "expected a boolean";
    case ArgumentType::Int32:
        return "expected a signed 32-bit integer";
    case ArgumentType::StringArray:
        return "expected an array of strings";
    }
    return "expected another type";
}

std::string invalid(std::string_view command, std::string_view key, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + decode_utf8_lossy(command) +
           "`: " + std::string(reason);
}

} // namespace

Status check_arguments(std::string_view command, std::span<const ArgumentSpec> specs,
                       const Json& arguments) {
    if (!arguments.is_object())
        return fail("invalid args for command `" + decode_utf8_lossy(command) +
                    "`: the arguments must be a JSON object");
    for (const ArgumentSpec& spec : specs) {
        auto found = arguments.find(spec.key);
        if (found == arguments.end())
            return fail(
                invalid(command, spec.key, "missing required key " + std::string(spec.key)));
        if (!has_type(*found, spec.type))
            return fail(invalid(command, spec.key, expected(spec.type)));
    }
    return {};
}

} // namespace kestrelon
