#pragma once

// The page's side door into the backend: a script message handler with
// reply named "kestrelon". The page posts one JSON text
// ({"cmd": name, "args": {...}}); the handler answers, now or later, with
// {"ok": true, "value": ...} or {"ok": false, "error": text}, which the
// page's bridge module turns into a resolved or rejected promise.
//
// Messages arrive on the GTK main thread, one at a time. Only a page under
// one of the trusted origins may use the bridge; anything else is refused.
// At document start the page also receives the OS facts and the event hook
// through which emit() delivers backend events to listen() handlers.

#include "core/bridge/bridge_answer.h"
#include "core/json.h"
#include "core/result.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

using BridgeHandler = std::function<void(std::string_view message, BridgeAnswer answer)>;

class ScriptBridge {
public:
    // Installs the handler and the start-of-document script on `view`.
    ScriptBridge(WebKitWebView* view, std::vector<std::string> trusted_origins,
                 const Json& os_facts, BridgeHandler handler);
    ~ScriptBridge();
    ScriptBridge(const ScriptBridge&) = delete;
    ScriptBridge& operator=(const ScriptBridge&) = delete;

    // Delivers an event to the page's listen() handlers.
    void emit(std::string_view event, const Json& payload);

private:
    static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self);
    bool page_is_trusted() const;

    WebKitWebView* view_;
    std::vector<std::string> trusted_origins_;
    BridgeHandler handler_;
    gulong signal_id_ = 0;
};

} // namespace kestrelon
