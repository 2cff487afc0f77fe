#include "core/window/window_context_changes.h"

#include "core/window/window_rules.h"

namespace kestrelon {

std::optional<WindowContext> WindowContextChanges::read() {
    WindowContext now = window_context_of(source_.foreground_window());
    if (last_ == now)
        return std::nullopt;
    last_ = now;
    return now;
}

} // namespace kestrelon
