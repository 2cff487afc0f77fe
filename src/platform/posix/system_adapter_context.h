#pragma once

// The adapters' context for the running process: HOME, USERPROFILE, PATH and
// SHELL read once from the process environment, the POSIX file access and
// process launcher, and the system clock.

#include "core/adapters/adapter_context.h"

namespace kestrelon {

// The environment variables the adapters read, as this process has them.
AdapterEnvironment read_adapter_environment();

AdapterContext make_system_adapter_context();

} // namespace kestrelon
