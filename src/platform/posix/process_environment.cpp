#include "platform/posix/process_environment.h"

#include <cstdlib>

namespace kestrelon {

std::optional<std::string> process_environment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

std::optional<std::string> process_environment_directory(std::string_view name) {
    std::optional<std::string> value = process_environment(name);
    if (value && value->empty())
        return std::nullopt;
    return value;
}

} // namespace kestrelon
