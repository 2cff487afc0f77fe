#pragma once

// Where the running executable lives: the companion programs shipped with
// the app (the speech sidecar) sit beside it.

#include "core/result.h"

#include <string>

namespace kestrelon {

// The folder holding the running executable.
Result<std::string> executable_directory();

} // namespace kestrelon
