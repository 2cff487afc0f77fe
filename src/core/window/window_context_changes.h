#pragma once

// Which focus changes change what the page shows: told that the foreground
// window may have changed, it reads the window now and hands back its
// context only when that differs from the one handed back last. A focus
// change told twice, or a title that changed back, tells the page nothing.
//
//     WindowContextChanges changes(source);
//     if (auto context = changes.read()) emit("window-context", to_json(*context));

#include "core/window/window_context.h"

#include <optional>

namespace kestrelon {

class WindowContextChanges {
public:
    // `source` must outlive this object.
    explicit WindowContextChanges(WindowContextSource& source) : source_(source) {}

    // The foreground window's context when it changed since the last read
    // (the first read always counts as a change).
    std::optional<WindowContext> read();

private:
    WindowContextSource& source_;
    std::optional<WindowContext> last_;
};

} // namespace kestrelon
