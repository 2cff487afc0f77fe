#include "app/desktop/web_context.h"

#include "app/desktop/embedded_files.h"
#include "app/desktop/host_configuration.h"
#include "app/desktop/os_facts.h"
#include "core/bridge/page_policy.h"
#include "core/settings/settings_registry.h"
#include "platform/gtk/app_scheme.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/posix/executable_directory.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

namespace kestrelon {
namespace {

// Room for the largest controller-state record with room to spare; a
// memory file's pages cost nothing until they are written.
constexpr std::size_t kLiveTextCapacity = 256 * 1024;

// The engine's controller-state text, shared with the page's web process
// with a signal on each change: the page extension sleeps until the record
// changes and reads it then. Null when it cannot be shared: the page then
// polls through the command bridge.
std::shared_ptr<SignalledText> share_controller_state(EngineShared& engine, LogSink& log) {
    auto created = SignalledText::create("kestrelon-controller-state", kLiveTextCapacity);
    if (!created) {
        log.error("Controller state not shared with the page: " + created.error());
        return nullptr;
    }
    auto shared = std::make_shared<SignalledText>(std::move(*created));
    // On the engine thread at each changed record: one error line, not one a tick.
    auto reported = std::make_shared<bool>(false);
    engine.follow_controller_state_text([shared, reported, &log](const std::string& text) {
        Status published = shared->publish(text);
        if (!published && !std::exchange(*reported, true))
            log.error("Controller state not shared with the page: " + published.error());
    });
    return shared;
}

// Where the web-process extension lives: beside the program in a build
// tree, in the library folder next to the program's folder once installed
// (wherever the package puts the two).
std::string page_extension_directory() {
    auto directory = executable_directory();
    if (!directory)
        return {};
    std::filesystem::path program(*directory);
    std::filesystem::path beside = program / "web-extensions";
    if (std::filesystem::exists(beside / "kestrelon-page.so"))
        return beside.string();
    return (program.parent_path() / KESTRELON_WEB_EXTENSIONS_DIR).string();
}

void load_page_extension(WebKitWebContext* context, const SignalledText& live,
                         const std::vector<std::string>& trusted_origins) {
    GVariantBuilder origins;
    g_variant_builder_init(&origins, G_VARIANT_TYPE("as"));
    for (const std::string& origin : trusted_origins)
        g_variant_builder_add(&origins, "s", origin.c_str());
    webkit_web_context_set_web_extensions_directory(context, page_extension_directory().c_str());
    webkit_web_context_set_web_extensions_initialization_user_data(
        context,
        g_variant_new("(ssas)", live.text_path().c_str(), live.signal_path().c_str(), &origins));
}

WebKitWebContext* context_with_data_folders() {
    std::string data =
        std::string(g_get_user_data_dir()) + "/" + std::string(host::kIdentifier) + "/webview";
    std::string cache =
        std::string(g_get_user_cache_dir()) + "/" + std::string(host::kIdentifier) + "/webview";
    GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager.get());
    // One page, no navigation history worth caching.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

} // namespace

Result<PageSource> page_source() {
    PageSource page;
    if (host::kUseDevServer) {
        page.page_uri = std::string(host::kDevServerOrigin) + "/";
        page.trusted_origins = {std::string(host::kDevServerOrigin)};
    } else {
        if (!find_asset(embedded_ui_assets(), "/index.html"))
            return fail("the user interface is not embedded in this build (run scripts/build-ui, "
                        "then rebuild)");
        page.page_uri = std::string(host::kEmbeddedPage);
        page.trusted_origins = {std::string(kAppOrigin)};
    }
    return page;
}

// The compositing renderer costs the web process well over 100 MB; this
// app's page draws fine without it. Without it GTK's own GL is unused too,
// and skipping GDK's GL set-up (software rendering here loads LLVM) lets the
// web processes start almost a second sooner. A value the user set wins.
//
// WebKit's system-wide memory-pressure monitor is a thread of the app that
// reads /proc/meminfo every few seconds for as long as the app runs, also
// while nothing changes; without it each web process still checks its own
// footprint against its memory limit, which is what one small page needs.
void apply_webkit_defaults() {
    g_setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", FALSE);
    g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
    if (std::string_view(g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE")) != "0")
        g_setenv("GDK_GL", "disable", FALSE);
}

// Without compositing a backdrop blur is repainted in software on every
// change beneath it, so the page draws opaque surfaces.
Json page_facts() {
    Json facts = os_facts();
    const char* compositing = g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
    facts["compositing"] = !compositing || std::string_view(compositing) == "0";
    return facts;
}

WebContext make_web_context(const PageSource& page, Backend& backend, LogSink& log) {
    WebContext web{context_with_data_folders(), share_controller_state(*backend.engine(), log)};
    // The extension must be set before the first web process starts.
    if (web.live_text)
        load_page_extension(web.context, *web.live_text, page.trusted_origins);
    register_app_scheme(web.context, embedded_ui_assets(), [&backend] {
        auto store = backend.settings_registry().open(kSettingsFileName);
        return content_security_policy([&store](std::string_view key) -> std::optional<Json> {
            return store ? (*store)->get(key) : std::nullopt;
        });
    });
    return web;
}

} // namespace kestrelon
