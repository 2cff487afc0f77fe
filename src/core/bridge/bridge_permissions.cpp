#include "core/bridge/bridge_permissions.h"

#include "core/bridge/shell_operations.h"

#include <string>

namespace kestrelon {
namespace {

constexpr std::string_view kShellPrefix = "plugin:";

} // namespace

bool is_shell_operation(std::string_view name) {
    return name.starts_with(kShellPrefix);
}

Status check_operation(std::string_view operation) {
    if (find_shell_operation(operation))
        return {};
    return fail("Not allowed: " + std::string(operation) + " is not granted to the main window");
}

Status check_execute(std::string_view program, bool sidecar) {
    if (sidecar && program == kSpeechSidecar)
        return {};
    return fail("Not allowed: only the sidecar " + std::string(kSpeechSidecar) +
                " may be executed, not " + (sidecar ? "sidecar " : "program ") +
                std::string(program));
}

} // namespace kestrelon
