#include "platform/gtk/page_events.h"

#include "platform/gtk/script_bridge.h"

#include <glib.h>

namespace kestrelon {
namespace {

struct PostedEvent {
    std::shared_ptr<PageEventRelay> relay;
    std::string event;
    Json payload;
};

gboolean deliver(gpointer data) {
    auto* posted = static_cast<PostedEvent*>(data);
    if (posted->relay->bridge)
        posted->relay->bridge->emit(posted->event, posted->payload);
    return G_SOURCE_REMOVE;
}

} // namespace

std::function<void(const Json& payload)> page_event_sender(std::shared_ptr<PageEventRelay> relay,
                                                           std::string event) {
    return [relay = std::move(relay), event = std::move(event)](const Json& payload) {
        // An idle source always runs on the thread that runs the main loop
        // (g_main_context_invoke would call here when the loop is not
        // running yet). Sources of one priority run in the order added.
        g_idle_add_full(G_PRIORITY_DEFAULT, deliver, new PostedEvent{relay, event, payload},
                        [](gpointer data) { delete static_cast<PostedEvent*>(data); });
    };
}

} // namespace kestrelon
