#include "platform/posix/system_adapter_context.h"

#include "platform/posix/posix_config_files.h"
#include "platform/posix/posix_process_launcher.h"
#include "platform/posix/system_epoch_clock.h"

#include <cstdlib>

namespace kestrelon {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

} // namespace

AdapterEnvironment read_adapter_environment() {
    return {.home = variable("HOME"),
            .user_profile = variable("USERPROFILE"),
            .path = variable("PATH"),
            .shell = variable("SHELL")};
}

AdapterContext make_system_adapter_context() {
    return {.environment = read_adapter_environment(),
            .files = std::make_shared<PosixConfigFiles>(),
            .processes = std::make_shared<PosixProcessLauncher>(),
            .clock = std::make_shared<SystemEpochClock>()};
}

} // namespace kestrelon
