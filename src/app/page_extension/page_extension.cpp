// The app's extension of WebKit's web process: it tells the app's own page
// of each change of the engine's controller-state record, which the app
// publishes in memory it shares with this process (see SignalledText). The
// extension sleeps on the record's change signal in the web process's main
// loop; at a signal it asks the page for its next animation frame, and at
// that frame reads the latest record and dispatches it, unless it equals the
// one dispatched last, as one DOM event:
//
//     window.addEventListener("kestrelon:controller-state", (e) => e.detail)  // JSON text
//     window.__KESTRELON_LIVE__.controllerState()   // the latest JSON text, or null
//
// So however many records the engine publishes within a frame the page sees
// one event, and while nothing changes this process does not wake for it.
//
// The app passes "(ssas)": the shared text's path, the change signal's path
// and the trusted origins. Only a main frame showing a trusted page gets the
// event and the function; where anything fails the page has neither and
// polls through the command bridge.

#include "core/bridge/frame_coalescer.h"
#include "core/bridge/trusted_page.h"
#include "platform/posix/change_signal.h"
#include "platform/posix/shared_text.h"

#include <glib-unix.h>
#include <webkit2/webkit-web-extension.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {
namespace {

constexpr const char* kDispatchScript =
    "(function (text) { window.dispatchEvent(new CustomEvent('kestrelon:controller-state', "
    "{detail: text})); })";

// The trusted page's script context and the two functions the extension
// calls in it; replaced when a new document loads.
struct PageScripts {
    JSCContext* context = nullptr;
    JSCValue* on_frame = nullptr;
    JSCValue* dispatch = nullptr;

    void clear() {
        g_clear_object(&on_frame);
        g_clear_object(&dispatch);
        g_clear_object(&context);
    }
};

struct PageExtension {
    std::string text_path;
    std::string signal_path;
    std::vector<std::string> trusted_origins;
    std::optional<SharedTextReader> reader;
    std::optional<ChangeSignalReceiver> signal;
    guint watch = 0;
    FrameCoalescer coalescer;
    PageScripts page;
};

// Lives as long as the web process.
PageExtension* extension = nullptr;

bool trusted(WebKitFrame* frame) {
    const char* uri = webkit_frame_get_uri(frame);
    std::vector<std::string_view> origins(extension->trusted_origins.begin(),
                                          extension->trusted_origins.end());
    return uri && is_trusted_page(uri, origins);
}

std::optional<std::string> latest_text() {
    auto text = extension->reader->read();
    if (!text || !*text || (*text)->empty())
        return std::nullopt;
    return std::move(**text);
}

// The JSON text of the latest record, or null (the page then asks the bridge).
char* read_controller_state(gpointer) {
    auto text = latest_text();
    return text ? g_strndup(text->data(), text->size()) : nullptr;
}

void on_animation_frame(GPtrArray*, gpointer) {
    auto text = latest_text();
    if (!text) {
        // Nothing readable: let the next signal try again.
        extension->coalescer.restart();
        return;
    }
    auto changed = extension->coalescer.frame(std::move(*text));
    if (!changed || !extension->page.dispatch)
        return;
    JSCValue* result = jsc_value_function_call(extension->page.dispatch, G_TYPE_STRING,
                                               changed->c_str(), G_TYPE_NONE);
    g_clear_object(&result);
}

bool request_animation_frame() {
    PageScripts& page = extension->page;
    JSCValue* request = jsc_context_get_value(page.context, "requestAnimationFrame");
    bool requested = jsc_value_is_function(request);
    if (requested) {
        // An exception the page left behind must not read as this call's.
        jsc_context_clear_exception(page.context);
        JSCValue* id = jsc_value_function_call(request, JSC_TYPE_VALUE, page.on_frame, G_TYPE_NONE);
        requested = id && !jsc_context_get_exception(page.context);
        g_clear_object(&id);
    }
    g_clear_object(&request);
    return requested;
}

gboolean on_change_signal(gint, GIOCondition, gpointer) {
    auto taken = extension->signal->take();
    if (!taken) {
        // The app is gone: a closed pipe would read as ready forever.
        extension->watch = 0;
        return G_SOURCE_REMOVE;
    }
    if (*taken && extension->page.context && extension->coalescer.changed() &&
        !request_animation_frame())
        extension->coalescer.restart();
    return G_SOURCE_CONTINUE;
}

// The shared record and its signal, opened once for the life of the process.
bool open_live_record() {
    if (!extension->reader) {
        auto opened = SharedTextReader::open(extension->text_path);
        if (!opened)
            return false;
        extension->reader.emplace(std::move(*opened));
    }
    if (!extension->signal) {
        auto opened = ChangeSignalReceiver::open(extension->signal_path);
        if (!opened)
            return false;
        extension->signal.emplace(std::move(*opened));
        extension->watch =
            g_unix_fd_add(extension->signal->fd(), G_IO_IN, on_change_signal, nullptr);
    }
    return extension->watch != 0;
}

void give_page_the_record(JSCContext* context) {
    PageScripts& page = extension->page;
    page.clear();
    extension->coalescer.restart();
    page.context = JSC_CONTEXT(g_object_ref(context));
    page.on_frame = jsc_value_new_function_variadic(
        context, nullptr, G_CALLBACK(on_animation_frame), nullptr, nullptr, G_TYPE_NONE);
    page.dispatch = jsc_context_evaluate(context, kDispatchScript, -1);

    JSCValue* live = jsc_value_new_object(context, nullptr, nullptr);
    JSCValue* function =
        jsc_value_new_function(context, "controllerState", G_CALLBACK(read_controller_state),
                               nullptr, nullptr, G_TYPE_STRING, 0);
    jsc_value_object_set_property(live, "controllerState", function);
    jsc_context_set_value(context, "__KESTRELON_LIVE__", live);
    g_object_unref(function);
    g_object_unref(live);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame,
                              gpointer) {
    if (!webkit_frame_is_main_frame(frame))
        return;
    // A new document: the old one's context no longer takes events.
    extension->page.clear();
    extension->coalescer.restart();
    if (!trusted(frame) || !open_live_record())
        return;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    give_page_the_record(context);
    g_object_unref(context);
}

} // namespace
} // namespace kestrelon

extern "C" G_MODULE_EXPORT void
webkit_web_extension_initialize_with_user_data(WebKitWebExtension*, const GVariant* user_data) {
    using namespace kestrelon;
    auto* data = const_cast<GVariant*>(user_data);
    if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE("(ssas)")))
        return;
    extension = new PageExtension;
    const char* text_path = nullptr;
    const char* signal_path = nullptr;
    GVariantIter* origins = nullptr;
    g_variant_get(data, "(&s&sas)", &text_path, &signal_path, &origins);
    extension->text_path = text_path;
    extension->signal_path = signal_path;
    const char* origin = nullptr;
    while (g_variant_iter_next(origins, "&s", &origin))
        extension->trusted_origins.emplace_back(origin);
    g_variant_iter_free(origins);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_object_cleared), nullptr);
}
