#include "platform/gtk/script_bridge.h"

#include "core/bridge/trusted_page.h"
#include "core/json_text.h"
#include "platform/gtk/gobject_ptr.h"

#include <glib.h>

namespace kestrelon {
namespace {

constexpr const char* kHandlerName = "kestrelon";

// Defines window.__KESTRELON__ once per document: the OS facts (so that
// platform() needs no call) and the listener table emit() delivers to.
std::string start_of_document_script(const Json& os_facts) {
    return "(function(){if(window.__KESTRELON__)return;var listeners=new Map();"
           "Object.defineProperty(window,'__KESTRELON__',{value:Object.freeze({os:Object.freeze(" +
           json_text(os_facts) +
           "),listeners:listeners,emit:function(event,payload){var handlers=listeners.get(event);"
           "if(!handlers)return;Array.from(handlers).forEach(function(h){try{h(payload);}"
           "catch(e){console.error(e);}});}})});})();";
}

Json reply_json(const Result<Json>& outcome) {
    if (outcome)
        return Json{{"ok", true}, {"value", *outcome}};
    return Json{{"ok", false}, {"error", outcome.error()}};
}

void evaluate_emit(WebKitWebView* view, std::string_view event, const Json& payload) {
    std::string script = "window.__KESTRELON__&&window.__KESTRELON__.emit(" +
                         json_text(Json(event)) + "," + json_text(payload) + ");";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

BridgeServices with_emit(BridgeServices services,
                         std::function<void(std::string_view, const Json&)> emit) {
    services.emit = std::move(emit);
    return services;
}

} // namespace

struct PageEventChannel::Posted {
    std::shared_ptr<PageEventChannel> channel;
    std::string event;
    Json payload;
};

int PageEventChannel::deliver(void* data) {
    auto* posted = static_cast<Posted*>(data);
    if (WebKitWebView* view = posted->channel->view_)
        evaluate_emit(view, posted->event, posted->payload);
    return G_SOURCE_REMOVE;
}

std::function<void(const Json& payload)> PageEventChannel::sender(std::string event) {
    return [channel = shared_from_this(), event = std::move(event)](const Json& payload) {
        // An idle source always runs on the thread that runs the main loop
        // (g_main_context_invoke would call here when the loop is not
        // running yet). Sources of one priority run in the order added.
        g_idle_add_full(G_PRIORITY_DEFAULT, deliver, new Posted{channel, event, payload},
                        [](gpointer data) { delete static_cast<Posted*>(data); });
    };
}

ScriptBridge::ScriptBridge(WebKitWebView* view, std::vector<std::string> trusted_origins,
                           const Json& os_facts, BridgeServices services,
                           std::shared_ptr<PageEventChannel> events)
    : view_(view), trusted_origins_(std::move(trusted_origins)),
      router_(
          with_emit(std::move(services),
                    [this](std::string_view event, const Json& payload) { emit(event, payload); })),
      events_(std::move(events)) {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
    std::string script = start_of_document_script(os_facts);
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, user_script);
    webkit_user_script_unref(user_script);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName,
                                                                           nullptr);
    signal_id_ = g_signal_connect(manager, "script-message-with-reply-received::kestrelon",
                                  G_CALLBACK(on_message), this);
    if (events_)
        events_->view_ = view_;
}

ScriptBridge::~ScriptBridge() {
    if (events_)
        events_->view_ = nullptr;
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
    g_signal_handler_disconnect(manager, signal_id_);
    webkit_user_content_manager_unregister_script_message_handler(manager, kHandlerName);
}

bool ScriptBridge::page_is_trusted() const {
    const char* uri = webkit_web_view_get_uri(view_);
    std::vector<std::string_view> origins(trusted_origins_.begin(), trusted_origins_.end());
    return uri && is_trusted_page(uri, origins);
}

gboolean ScriptBridge::on_message(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self) {
    auto* bridge = static_cast<ScriptBridge*>(self);
    // The reply and the script context stay alive until the answer is sent,
    // which may be after this handler returns (credential store, sidecar).
    webkit_script_message_reply_ref(reply);
    auto* context = static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(message)));
    BridgeAnswer answer([reply, context](const Result<Json>& outcome) {
        std::string text = json_text(reply_json(outcome));
        GObjectPtr<JSCValue> value(jsc_value_new_from_json(context, text.c_str()));
        webkit_script_message_reply_return_value(reply, value.get());
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    });
    if (!bridge->page_is_trusted()) {
        answer(fail("Not allowed: only the Kestrelon page may use the bridge"));
        return TRUE;
    }
    if (!jsc_value_is_string(message)) {
        answer(fail("Invalid bridge message: expected JSON text"));
        return TRUE;
    }
    GCharPtr text(jsc_value_to_string(message));
    bridge->router_.handle(text.get(), answer);
    return TRUE;
}

void ScriptBridge::emit(std::string_view event, const Json& payload) {
    evaluate_emit(view_, event, payload);
}

} // namespace kestrelon
