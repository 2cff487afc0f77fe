#pragma once

// Pushes the foreground window to the page: the window source's focus watch
// tells of a change on its own thread, a GLib source set ready from there
// wakes the main loop, and on the main thread the window is read and, when
// its context changed, sent to the page as a "window-context" event. A burst
// of changes before the main loop runs reads the window once. While the
// focus stays put, nothing here wakes up.
//
//     auto push = WindowContextPush::start(*session.window_source,
//                                          page_events->sender("window-context"));
//     if (!push) the page keeps polling get_window_context

#include "core/json.h"
#include "core/window/window_context.h"
#include "core/window/window_context_changes.h"

#include <glib.h>

#include <functional>
#include <memory>
#include <utility>

namespace kestrelon {

class WindowContextPush {
public:
    using Emit = std::function<void(const Json& context)>;

    // Null when the source tells of no focus changes. Call on the main
    // thread, which reads the window and emits; `source` must outlive the push.
    static std::unique_ptr<WindowContextPush> start(WindowContextSource& source, Emit emit);
    ~WindowContextPush();
    WindowContextPush(const WindowContextPush&) = delete;
    WindowContextPush& operator=(const WindowContextPush&) = delete;

private:
    WindowContextPush(WindowContextSource& source, Emit emit);
    static gboolean dispatch(GSource* source, GSourceFunc, gpointer self);
    void push_change();

    WindowContextChanges changes_;
    Emit emit_;
    GSource* wake_ = nullptr;
    std::unique_ptr<FocusWatch> watch_;
};

} // namespace kestrelon
