#pragma once

// Opens a window source of its own, for a thread that must not share one.

#include "core/window/window_context.h"

#include <functional>
#include <memory>

namespace kestrelon {

using WindowSourceFactory = std::function<std::unique_ptr<WindowContextSource>()>;

} // namespace kestrelon
