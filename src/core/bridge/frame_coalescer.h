#pragma once

// Turns change signals into at most one delivery per animation frame: the
// first signal after a frame asks for the next one, later signals wait for
// it, and at the frame the latest text is delivered unless it equals the one
// delivered last. The page then sees each change once, however many arrive
// within a frame, and nothing while nothing changes.
//
//     if (coalescer.changed()) request_frame();              // on a signal
//     if (auto text = coalescer.frame(read_latest())) dispatch(*text);   // at the frame

#include <optional>
#include <string>

namespace kestrelon {

class FrameCoalescer {
public:
    // A change was signalled: true when the caller must request a frame
    // (none is requested yet).
    bool changed();
    // The requested frame came with the latest text: the text to deliver,
    // or nothing when it equals the one delivered last.
    std::optional<std::string> frame(std::string latest);
    // The page went away (a new document loads, or a frame request failed):
    // no frame is awaited and nothing counts as delivered.
    void restart();

private:
    bool frame_requested_ = false;
    std::optional<std::string> delivered_;
};

} // namespace kestrelon
