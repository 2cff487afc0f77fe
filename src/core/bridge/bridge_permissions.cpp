#include "core/bridge/bridge_permissions.h"

#include <algorithm>
#include <array>
#include <string>

namespace kestrelon {
namespace {

constexpr std::string_view kShellPrefix = "plugin:";

// The grants of the main window, by area: the standard defaults for the
// application, events, images, menus, paths, resources, tray, webview and
// window queries, the three plugin components (os, shell, store), the
// credential-store operations for the user's Gemini API key, the title bar's
// window move and the desktop's autostart entry.
constexpr std::array kGrantedOperations = std::to_array<std::string_view>({
    // application
    "plugin:app|identifier",
    "plugin:app|version",
    "plugin:app|name",
    "plugin:app|bundle_type",
    "plugin:app|shell_version",
    "plugin:app|supports_multiple_windows",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    // events
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:event|emit",
    "plugin:event|emit_to",
    // images
    "plugin:image|new",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|rgba",
    "plugin:image|size",
    // menus
    "plugin:menu|new",
    "plugin:menu|append",
    "plugin:menu|prepend",
    "plugin:menu|insert",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|items",
    "plugin:menu|get",
    "plugin:menu|popup",
    "plugin:menu|text",
    "plugin:menu|set_text",
    "plugin:menu|is_enabled",
    "plugin:menu|set_enabled",
    "plugin:menu|is_checked",
    "plugin:menu|set_checked",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_icon",
    // operating-system facts
    "plugin:os|os_type",
    "plugin:os|platform",
    "plugin:os|family",
    "plugin:os|version",
    "plugin:os|locale",
    "plugin:os|exe_extension",
    // paths
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|resolve_directory",
    // resources
    "plugin:resources|close",
    // shell: open and the scoped execute; no spawn, stdin_write or kill
    "plugin:shell|open",
    "plugin:shell|execute",
    // settings store
    "plugin:store|load",
    "plugin:store|reload",
    "plugin:store|get",
    "plugin:store|set",
    "plugin:store|has",
    "plugin:store|delete",
    "plugin:store|clear",
    "plugin:store|reset",
    "plugin:store|keys",
    "plugin:store|values",
    "plugin:store|entries",
    "plugin:store|length",
    "plugin:store|save",
    // tray
    "plugin:tray|get_by_id",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_menu",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    // webview
    "plugin:webview|get_all_webviews",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:webview|internal_toggle_devtools",
    // windows: queries only
    "plugin:window|get_all_windows",
    "plugin:window|title",
    "plugin:window|theme",
    "plugin:window|scale_factor",
    "plugin:window|inner_position",
    "plugin:window|outer_position",
    "plugin:window|inner_size",
    "plugin:window|outer_size",
    "plugin:window|current_monitor",
    "plugin:window|primary_monitor",
    "plugin:window|available_monitors",
    "plugin:window|monitor_from_point",
    "plugin:window|cursor_position",
    "plugin:window|is_visible",
    "plugin:window|is_focused",
    "plugin:window|is_enabled",
    "plugin:window|is_decorated",
    "plugin:window|is_resizable",
    "plugin:window|is_maximizable",
    "plugin:window|is_minimizable",
    "plugin:window|is_closable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimized",
    "plugin:window|is_fullscreen",
    "plugin:window|is_always_on_top",
    // the title bar: a press on it hands the window to the window manager's move
    "plugin:window|start_dragging",
    // "Launch on Startup": the desktop's autostart entry
    "plugin:autostart|enable",
    "plugin:autostart|disable",
    "plugin:autostart|is_enabled",
    // "Test microphone": a few seconds recorded and recognised by the backend
    "plugin:dictation|test_microphone",
    // credential store: the user's Gemini API key
    "plugin:credentials|set_gemini_api_key",
    "plugin:credentials|get_gemini_api_key",
    "plugin:credentials|delete_gemini_api_key",
});

} // namespace

bool is_shell_operation(std::string_view name) {
    return name.starts_with(kShellPrefix);
}

Status check_operation(std::string_view operation) {
    if (std::ranges::find(kGrantedOperations, operation) != kGrantedOperations.end())
        return {};
    return fail("Not allowed: " + std::string(operation) + " is not granted to the main window");
}

Status check_execute(std::string_view program, bool sidecar) {
    if (sidecar && program == kSpeechSidecar)
        return {};
    return fail("Not allowed: only the sidecar " + std::string(kSpeechSidecar) +
                " may be executed, not " + (sidecar ? "sidecar " : "program ") +
                std::string(program));
}

} // namespace kestrelon
