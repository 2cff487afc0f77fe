#include "core/window/focus_event_filter.h"

#include <utility>

namespace kestrelon {

bool FocusEventFilter::changed(std::optional<FocusMark> now) {
    if (now == last_)
        return false;
    last_ = std::move(now);
    return true;
}

} // namespace kestrelon
