#pragma once

// Events for the page raised on other threads (the speech sidecar's reader):
// each is posted to the GTK main loop and delivered there through the
// script bridge, in the order they were raised. Until a bridge is attached,
// and after it is detached, they are dropped.
//
//     auto relay = std::make_shared<PageEventRelay>();
//     auto send = page_event_sender(relay, "dictation:message");   // any thread
//     relay->bridge = &bridge;                                      // main thread

#include "core/json.h"

#include <functional>
#include <memory>
#include <string>

namespace kestrelon {

class ScriptBridge;

struct PageEventRelay {
    // Read and written on the main thread only.
    ScriptBridge* bridge = nullptr;
};

// A sender of `event` with the payload it is given, callable from any thread.
std::function<void(const Json& payload)> page_event_sender(std::shared_ptr<PageEventRelay> relay,
                                                           std::string event);

} // namespace kestrelon
