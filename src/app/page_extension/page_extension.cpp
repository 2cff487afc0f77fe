// The app's extension of WebKit's web process: it gives the app's own page
// a function that reads the engine's published controller-state record from
// the memory the app shares with it (see SharedTextWriter), so that the
// page's 60 polls a second cost no message to the app and no reply:
//
//     window.__KESTRELON_LIVE__.controllerState()   // JSON text, or null
//
// The app passes "(sas)": the shared text's path and the trusted origins.
// Only a main frame showing a trusted page gets the function; where anything
// fails the page keeps polling through the command bridge.

#include "core/bridge/trusted_page.h"
#include "platform/posix/shared_text.h"

#include <webkit2/webkit-web-extension.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {
namespace {

struct PageExtension {
    std::string path;
    std::vector<std::string> trusted_origins;
    std::optional<SharedTextReader> reader;
};

// Lives as long as the web process.
PageExtension* extension = nullptr;

bool trusted(WebKitFrame* frame) {
    const char* uri = webkit_frame_get_uri(frame);
    std::vector<std::string_view> origins(extension->trusted_origins.begin(),
                                          extension->trusted_origins.end());
    return uri && is_trusted_page(uri, origins);
}

// The JSON text of the latest record, or null (the page then polls through
// the bridge).
char* read_controller_state(gpointer) {
    if (!extension->reader) {
        auto opened = SharedTextReader::open(extension->path);
        if (!opened)
            return nullptr;
        extension->reader.emplace(std::move(*opened));
    }
    auto text = extension->reader->read();
    if (!text || !*text)
        return nullptr;
    return g_strndup((*text)->data(), (*text)->size());
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame,
                              gpointer) {
    if (!webkit_frame_is_main_frame(frame) || !trusted(frame))
        return;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* live = jsc_value_new_object(context, nullptr, nullptr);
    JSCValue* function =
        jsc_value_new_function(context, "controllerState", G_CALLBACK(read_controller_state),
                               nullptr, nullptr, G_TYPE_STRING, 0);
    jsc_value_object_set_property(live, "controllerState", function);
    jsc_context_set_value(context, "__KESTRELON_LIVE__", live);
    g_object_unref(function);
    g_object_unref(live);
    g_object_unref(context);
}

} // namespace
} // namespace kestrelon

extern "C" G_MODULE_EXPORT void
webkit_web_extension_initialize_with_user_data(WebKitWebExtension*, const GVariant* user_data) {
    using namespace kestrelon;
    auto* data = const_cast<GVariant*>(user_data);
    if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE("(sas)")))
        return;
    extension = new PageExtension;
    const char* path = nullptr;
    GVariantIter* origins = nullptr;
    g_variant_get(data, "(&sas)", &path, &origins);
    extension->path = path;
    const char* origin = nullptr;
    while (g_variant_iter_next(origins, "&s", &origin))
        extension->trusted_origins.emplace_back(origin);
    g_variant_iter_free(origins);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_object_cleared), nullptr);
}
