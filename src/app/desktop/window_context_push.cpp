#include "app/desktop/window_context_push.h"

#include <utility>

namespace kestrelon {
namespace {

struct WakeSource {
    GSource base;
    WindowContextPush* push;
};

} // namespace

WindowContextPush::WindowContextPush(WindowContextSource& source, Emit emit)
    : changes_(source), emit_(std::move(emit)) {}

std::unique_ptr<WindowContextPush> WindowContextPush::start(WindowContextSource& source,
                                                            Emit emit) {
    std::unique_ptr<WindowContextPush> push(new WindowContextPush(source, std::move(emit)));
    static GSourceFuncs kFuncs{nullptr, nullptr, &WindowContextPush::dispatch,
                               nullptr, nullptr, nullptr};
    push->wake_ = g_source_new(&kFuncs, sizeof(WakeSource));
    reinterpret_cast<WakeSource*>(push->wake_)->push = push.get();
    g_source_set_name(push->wake_, "kestrelon window-context push");
    g_source_attach(push->wake_, nullptr);
    // Setting the ready time is safe from any thread and wakes the main
    // context; several before it runs dispatch once.
    GSource* wake = push->wake_;
    push->watch_ = source.watch_focus([wake] { g_source_set_ready_time(wake, 0); });
    if (!push->watch_)
        return nullptr;
    return push;
}

WindowContextPush::~WindowContextPush() {
    // The watch first: once it is gone nobody sets the source ready.
    watch_.reset();
    if (wake_) {
        g_source_destroy(wake_);
        g_source_unref(wake_);
    }
}

gboolean WindowContextPush::dispatch(GSource* source, GSourceFunc, gpointer) {
    g_source_set_ready_time(source, -1);
    reinterpret_cast<WakeSource*>(source)->push->push_change();
    return G_SOURCE_CONTINUE;
}

void WindowContextPush::push_change() {
    if (auto context = changes_.read(); context && emit_)
        emit_(to_json(*context));
}

} // namespace kestrelon
