#include "core/bridge/frame_coalescer.h"

#include <utility>

namespace kestrelon {

bool FrameCoalescer::changed() {
    return !std::exchange(frame_requested_, true);
}

std::optional<std::string> FrameCoalescer::frame(std::string latest) {
    frame_requested_ = false;
    if (delivered_ == latest)
        return std::nullopt;
    delivered_ = latest;
    return latest;
}

void FrameCoalescer::restart() {
    frame_requested_ = false;
    delivered_.reset();
}

} // namespace kestrelon
