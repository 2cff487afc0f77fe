#pragma once

// Everything the tool adapters take from outside: the environment values they
// read and the services that reach the file system, child processes and the
// clock. The real one comes from platform/posix/system_adapter_context.h;
// tests build their own around a temporary home.

#include "core/adapters/config_files.h"
#include "core/adapters/detection_cache.h"
#include "core/adapters/epoch_clock.h"
#include "core/adapters/process_launcher.h"

#include <memory>
#include <optional>
#include <string>

namespace kestrelon {

// The environment variables the adapters use; nullopt when unset.
struct AdapterEnvironment {
    std::optional<std::string> home = std::nullopt;
    std::optional<std::string> user_profile = std::nullopt;
    std::optional<std::string> path = std::nullopt;
    std::optional<std::string> shell = std::nullopt;
    // The variables that move the tools' configuration folders.
    std::optional<std::string> claude_config_dir = std::nullopt;
    std::optional<std::string> codex_home = std::nullopt;
    std::optional<std::string> gemini_cli_home = std::nullopt;
};

struct AdapterContext {
    AdapterEnvironment environment;
    std::shared_ptr<ConfigFiles> files;
    std::shared_ptr<ProcessLauncher> processes;
    std::shared_ptr<EpochClock> clock;
    // Null: every detection runs the tools again.
    std::shared_ptr<DetectionCache> detections = nullptr;
};

} // namespace kestrelon
