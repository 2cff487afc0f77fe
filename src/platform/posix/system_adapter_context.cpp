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
            .shell = variable("SHELL"),
            .claude_config_dir = variable("CLAUDE_CONFIG_DIR"),
            .codex_home = variable("CODEX_HOME"),
            .gemini_cli_home = variable("GEMINI_CLI_HOME")};
}

AdapterContext make_system_adapter_context() {
    return {.environment = read_adapter_environment(),
            .files = std::make_shared<PosixConfigFiles>(),
            .processes = std::make_shared<PosixProcessLauncher>(),
            .clock = std::make_shared<SystemEpochClock>(),
            .detections = std::make_shared<DetectionCache>()};
}

} // namespace kestrelon
