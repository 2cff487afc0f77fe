#pragma once

// Everything the tool adapters take from outside: the environment values they
// read and the services that reach the file system, child processes and the
// clock. The real one comes from platform/posix/system_adapter_context.h;
// tests build their own around a temporary home.

#include "core/adapters/config_files.h"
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
};

struct AdapterContext {
    AdapterEnvironment environment;
    std::shared_ptr<ConfigFiles> files;
    std::shared_ptr<ProcessLauncher> processes;
    std::shared_ptr<EpochClock> clock;
};

} // namespace kestrelon
