#include "platform/posix/system_adapter_context.h"

#include "platform/posix/posix_config_files.h"
#include "platform/posix/posix_process_launcher.h"
#include "platform/posix/process_environment.h"
#include "platform/posix/system_epoch_clock.h"

#include <cstdlib>

namespace kestrelon {
namespace {} // namespace

AdapterEnvironment read_adapter_environment() {
    return {.home = process_environment("HOME"),
            .user_profile = process_environment("USERPROFILE"),
            .path = process_environment("PATH"),
            .shell = process_environment("SHELL"),
            .claude_config_dir = process_environment("CLAUDE_CONFIG_DIR"),
            .codex_home = process_environment("CODEX_HOME"),
            .gemini_cli_home = process_environment("GEMINI_CLI_HOME")};
}

AdapterContext make_system_adapter_context() {
    return {.environment = read_adapter_environment(),
            .files = std::make_shared<PosixConfigFiles>(),
            .processes = std::make_shared<PosixProcessLauncher>(),
            .clock = std::make_shared<SystemEpochClock>(),
            .detections = std::make_shared<DetectionCache>()};
}

} // namespace kestrelon
