#pragma once

// The page's side door into the backend: a script message handler with
// reply named "kestrelon". The page posts one JSON text
// ({"cmd": name, "args": {...}}); the bridge's router answers, now or later,
// with {"ok": true, "value": ...} or {"ok": false, "error": text}, which the
// page's bridge module turns into a resolved or rejected promise.
//
// Messages arrive on the GTK main thread, one at a time. Only a page under
// one of the trusted origins may use the bridge; anything else is refused.
// At document start the page also receives the OS facts and the event hook
// through which the bridge delivers backend events to listen() handlers:
// the page's own "plugin:event|emit" calls, and the events of a
// PageEventChannel raised on other threads.
//
//     auto events = std::make_shared<PageEventChannel>();
//     auto send = events->sender("dictation:message");        // any thread
//     ScriptBridge bridge(view, origins, facts, services, events);

#include "core/bridge/bridge_router.h"
#include "core/bridge/bridge_services.h"
#include "core/json.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

// Events for the page raised on other threads (the speech sidecar's reader):
// each is posted to the GTK main loop and delivered there, in the order they
// were raised, through the bridge the channel was given to. Before that
// bridge exists, and after it is gone, they are dropped. Make it with
// std::make_shared: each sender keeps the channel alive.
class PageEventChannel : public std::enable_shared_from_this<PageEventChannel> {
public:
    // A sender of `event` with the payload it is given, callable from any thread.
    std::function<void(const Json& payload)> sender(std::string event);

private:
    friend class ScriptBridge;
    struct Posted;
    static int deliver(void* posted);

    // Read and written on the main thread only, by the bridge that owns delivery.
    WebKitWebView* view_ = nullptr;
};

class ScriptBridge {
public:
    // Installs the handler and the start-of-document script on `view`; the
    // bridge answers with a router over `services`, whose emit it provides.
    ScriptBridge(WebKitWebView* view, std::vector<std::string> trusted_origins,
                 const Json& os_facts, BridgeServices services,
                 std::shared_ptr<PageEventChannel> events = nullptr);
    ~ScriptBridge();
    ScriptBridge(const ScriptBridge&) = delete;
    ScriptBridge& operator=(const ScriptBridge&) = delete;

    // Delivers an event to the page's listen() handlers (main thread).
    void emit(std::string_view event, const Json& payload);

private:
    static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self);
    bool page_is_trusted() const;

    WebKitWebView* view_;
    std::vector<std::string> trusted_origins_;
    BridgeRouter router_;
    std::shared_ptr<PageEventChannel> events_;
    gulong signal_id_ = 0;
};

} // namespace kestrelon
