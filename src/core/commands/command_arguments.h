#pragma once

// The shell's own argument check, run before any command body: the
// arguments must be a JSON object holding every listed key with a value of
// its type. The error is the shell's text, e.g.
// "invalid args `profileId` for command `set_active_profile`: expected a string".

#include "core/json.h"
#include "core/result.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kestrelon {

enum class ArgumentType : std::uint8_t {
    String,
    Boolean,
    Int32,       // a JSON integer from -2^31 to 2^31 - 1
    StringArray, // an array (maybe empty) of strings
};

struct ArgumentSpec {
    std::string_view key;
    ArgumentType type;
};

Status check_arguments(std::string_view command, std::span<const ArgumentSpec> specs,
                       const Json& arguments);

} // namespace kestrelon
