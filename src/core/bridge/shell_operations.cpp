#include "core/bridge/shell_operations.h"

#include "core/bridge/bridge_permissions.h"
#include "core/bridge/link_rule.h"
#include "core/bridge/page_console.h"
#include "core/json_text.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

using Handler = void (*)(ShellContext& context, const ShellCall& call);
using Answering = Result<Json> (*)(ShellContext& context, const ShellCall& call);
using StoreHandler = Result<Json> (*)(SettingsStore& store, const ShellCall& call);

Result<std::string> string_argument(const ShellCall& call, const char* name) {
    auto found = call.arguments.find(name);
    if (found == call.arguments.end() || !found->is_string())
        return fail(std::string(call.operation) + ": argument \"" + name + "\" must be a string");
    return found->get<std::string>();
}

std::string_view area_operation(std::string_view operation) {
    return operation.substr(operation.find('|') + 1);
}

Result<Json> not_available(std::string_view operation) {
    return fail("Not available in this shell: " + std::string(operation));
}

Result<Json> done(const Status& status) {
    if (!status)
        return fail(status.error());
    return Json(nullptr);
}

// A handler whose answer is ready at once.
template <Answering run> void answered(ShellContext& context, const ShellCall& call) {
    call.answer(run(context, call));
}

void unavailable(ShellContext&, const ShellCall& call) {
    call.answer(not_available(call.operation));
}

// --- settings store: every operation names its file first

template <StoreHandler run> Result<Json> on_store(ShellContext& context, const ShellCall& call) {
    std::string file_name = TRY(string_argument(call, "path"));
    TRY(check_store_file_name(file_name));
    std::shared_ptr<SettingsStore> store = TRY(context.services.open_store(file_name));
    return run(*store, call);
}

template <StoreHandler run> constexpr Handler kStore = answered<on_store<run>>;

Result<Json> store_load(SettingsStore&, const ShellCall&) {
    return Json(nullptr);
}

Result<Json> store_get(SettingsStore& store, const ShellCall& call) {
    std::string key = TRY(string_argument(call, "key"));
    std::optional<Json> value = store.get(key);
    return Json::array({value.value_or(Json(nullptr)), value.has_value()});
}

Result<Json> store_set(SettingsStore& store, const ShellCall& call) {
    std::string key = TRY(string_argument(call, "key"));
    auto value = call.arguments.find("value");
    if (value == call.arguments.end())
        return fail(std::string(call.operation) + ": argument \"value\" is missing");
    store.set(key, *value);
    return Json(nullptr);
}

Result<Json> store_has(SettingsStore& store, const ShellCall& call) {
    return Json(store.has(TRY(string_argument(call, "key"))));
}

Result<Json> store_delete(SettingsStore& store, const ShellCall& call) {
    return Json(store.erase(TRY(string_argument(call, "key"))));
}

// No defaults are configured, so resetting empties the store like clear.
Result<Json> store_clear(SettingsStore& store, const ShellCall&) {
    store.clear();
    return Json(nullptr);
}

Result<Json> store_keys(SettingsStore& store, const ShellCall&) {
    return Json(store.keys());
}

Result<Json> store_values(SettingsStore& store, const ShellCall&) {
    return Json(store.values());
}

Result<Json> store_entries(SettingsStore& store, const ShellCall&) {
    Json out = Json::array();
    for (const auto& [key, value] : store.entries())
        out.push_back(Json::array({key, value}));
    return out;
}

Result<Json> store_length(SettingsStore& store, const ShellCall&) {
    return Json(store.length());
}

Result<Json> store_reload(SettingsStore& store, const ShellCall&) {
    store.reload();
    return Json(nullptr);
}

Result<Json> store_save(SettingsStore& store, const ShellCall&) {
    return done(store.save());
}

// --- shell: links and the one sidecar

Result<Json> shell_open(ShellContext& context, const ShellCall& call) {
    std::string link = TRY(string_argument(call, "path"));
    if (!is_openable_link(link))
        return fail("Not allowed: the link " + json_text(link) +
                    " is not an http(s)://, mailto: or tel: link");
    return done(context.services.open_link(link));
}

Result<std::vector<std::string>> program_arguments(const ShellCall& call) {
    std::vector<std::string> out;
    auto args = call.arguments.find("args");
    if (args == call.arguments.end() || args->is_null())
        return out;
    const std::string refusal =
        std::string(call.operation) + ": argument \"args\" must be an array of strings";
    if (!args->is_array())
        return fail(refusal);
    for (const Json& argument : *args) {
        if (!argument.is_string())
            return fail(refusal);
        out.push_back(argument.get<std::string>());
    }
    return out;
}

void shell_execute(ShellContext& context, const ShellCall& call) {
    auto checked = [&call]() -> Result<std::vector<std::string>> {
        std::string program = TRY(string_argument(call, "program"));
        auto sidecar = call.arguments.find("sidecar");
        bool as_sidecar =
            sidecar != call.arguments.end() && sidecar->is_boolean() && sidecar->get<bool>();
        TRY(check_execute(program, as_sidecar));
        return program_arguments(call);
    }();
    if (!checked)
        return call.answer(fail(checked.error()));
    context.services.execute_sidecar(*checked, call.answer);
}

// --- "Test microphone": a few seconds recorded and recognised by the backend

void dictation_test_microphone(ShellContext& context, const ShellCall& call) {
    context.services.test_microphone(call.answer);
}

// The Voice Input card says why dictation is unavailable, where the
// `dictation_capability` command only answers yes or no.
Result<Json> dictation_capability(ShellContext& context, const ShellCall&) {
    DictationCapability capability = context.services.dictation_capability();
    return Json{{"available", capability.available}, {"reason", capability.reason}};
}

// --- keys: the desktop's leave to send them (GNOME's portal dialog)

Result<Json> input_consent(ShellContext& context, const ShellCall&) {
    return context.services.input_consent();
}

// The dialog opens once the page has said why it will.
Result<Json> input_ask_consent(ShellContext& context, const ShellCall&) {
    context.services.ask_input_consent();
    return Json(nullptr);
}

// --- credential store: the user's Gemini API key

void credentials_set(ShellContext& context, const ShellCall& call) {
    auto key = string_argument(call, "key");
    if (!key)
        return call.answer(fail(key.error()));
    if (key->empty())
        return call.answer(
            fail("The Gemini API key is empty; delete the key instead of storing an empty one"));
    context.services.store_gemini_key(*key, call.answer);
}

void credentials_get(ShellContext& context, const ShellCall& call) {
    context.services.read_gemini_key(call.answer);
}

void credentials_delete(ShellContext& context, const ShellCall& call) {
    context.services.delete_gemini_key(call.answer);
}

// --- events: the page is the only listener there is

Result<Json> event_listen(ShellContext& context, const ShellCall& call) {
    TRY(string_argument(call, "event"));
    return Json(context.next_listener_id++);
}

Result<Json> event_unlisten(ShellContext&, const ShellCall& call) {
    TRY(string_argument(call, "event"));
    return Json(nullptr);
}

Result<Json> event_emit(ShellContext& context, const ShellCall& call) {
    std::string event = TRY(string_argument(call, "event"));
    auto payload = call.arguments.find("payload");
    context.services.emit(event, payload == call.arguments.end() ? Json(nullptr) : *payload);
    return Json(nullptr);
}

// --- the page's console errors, into the app's log

Result<Json> page_log(ShellContext& context, const ShellCall& call) {
    std::string message = TRY(string_argument(call, "message"));
    context.services.log_page_error(page_console_line(message));
    return Json(nullptr);
}

// --- facts of the application and the operating system

Result<Json> fact(const Json& facts, std::string_view operation) {
    auto found = facts.find(std::string(area_operation(operation)));
    if (found == facts.end())
        return not_available(operation);
    return *found;
}

Result<Json> app_fact(ShellContext& context, const ShellCall& call) {
    return fact(context.services.app_facts, call.operation);
}

Result<Json> os_fact(ShellContext& context, const ShellCall& call) {
    return fact(context.services.os_facts, call.operation);
}

Result<Json> nothing(ShellContext&, const ShellCall&) {
    return Json(nullptr);
}

Result<Json> single_window(ShellContext&, const ShellCall&) {
    return Json(false);
}

// --- the main window: read-only queries and the title bar's drag

Result<Json> window_query(ShellContext& context, const ShellCall& call) {
    return context.services.query_window(call.operation);
}

Result<Json> window_drag(ShellContext& context, const ShellCall&) {
    return done(context.services.start_window_drag());
}

// --- "Input Settings": the engine's stick dead zone and trigger threshold

Result<Json> input_set_tuning(ShellContext& context, const ShellCall& call) {
    return done(context.services.set_input_tuning(call.arguments));
}

// --- "Launch on Startup": the desktop's autostart entry

Result<Json> autostart_enable(ShellContext& context, const ShellCall&) {
    return done(context.services.set_autostart(true));
}

Result<Json> autostart_disable(ShellContext& context, const ShellCall&) {
    return done(context.services.set_autostart(false));
}

Result<Json> autostart_is_enabled(ShellContext& context, const ShellCall&) {
    return Json(context.services.autostart_enabled());
}

constexpr Handler kAppFact = answered<app_fact>;
constexpr Handler kOsFact = answered<os_fact>;
constexpr Handler kNothing = answered<nothing>;
constexpr Handler kWindowQuery = answered<window_query>;

// The grants of the main window: the standard defaults for the application,
// events, images, menus, paths, resources, tray, webview and window queries,
// the three plugin components (os, shell, store), the credential-store
// operations for the user's Gemini API key, the title bar's window move, the
// desktop's autostart entry, the settings' microphone test, the page's
// console errors for the app's log and the desktop's leave to send keys.
constexpr auto kOperations = std::to_array<ShellOperation>({
    // application
    {"plugin:app|identifier", kAppFact},
    {"plugin:app|version", kAppFact},
    {"plugin:app|name", kAppFact},
    {"plugin:app|bundle_type", kAppFact},
    {"plugin:app|shell_version", kAppFact},
    {"plugin:app|supports_multiple_windows", answered<single_window>},
    {"plugin:app|register_listener", kNothing},
    {"plugin:app|remove_listener", kNothing},
    // events
    {"plugin:event|listen", answered<event_listen>},
    {"plugin:event|unlisten", answered<event_unlisten>},
    {"plugin:event|emit", answered<event_emit>},
    {"plugin:event|emit_to", answered<event_emit>},
    // images
    {"plugin:image|new", unavailable},
    {"plugin:image|from_bytes", unavailable},
    {"plugin:image|from_path", unavailable},
    {"plugin:image|rgba", unavailable},
    {"plugin:image|size", unavailable},
    // menus
    {"plugin:menu|new", unavailable},
    {"plugin:menu|append", unavailable},
    {"plugin:menu|prepend", unavailable},
    {"plugin:menu|insert", unavailable},
    {"plugin:menu|remove", unavailable},
    {"plugin:menu|remove_at", unavailable},
    {"plugin:menu|items", unavailable},
    {"plugin:menu|get", unavailable},
    {"plugin:menu|popup", unavailable},
    {"plugin:menu|text", unavailable},
    {"plugin:menu|set_text", unavailable},
    {"plugin:menu|is_enabled", unavailable},
    {"plugin:menu|set_enabled", unavailable},
    {"plugin:menu|is_checked", unavailable},
    {"plugin:menu|set_checked", unavailable},
    {"plugin:menu|set_accelerator", unavailable},
    {"plugin:menu|set_icon", unavailable},
    // operating-system facts
    {"plugin:os|os_type", kOsFact},
    {"plugin:os|platform", kOsFact},
    {"plugin:os|family", kOsFact},
    {"plugin:os|version", kOsFact},
    {"plugin:os|locale", kOsFact},
    {"plugin:os|exe_extension", kOsFact},
    // paths
    {"plugin:path|join", unavailable},
    {"plugin:path|normalize", unavailable},
    {"plugin:path|resolve", unavailable},
    {"plugin:path|basename", unavailable},
    {"plugin:path|dirname", unavailable},
    {"plugin:path|extname", unavailable},
    {"plugin:path|is_absolute", unavailable},
    {"plugin:path|resolve_directory", unavailable},
    // resources
    {"plugin:resources|close", unavailable},
    // the page's console errors
    {"plugin:log|log", answered<page_log>},
    // shell: open and the scoped execute; no spawn, stdin_write or kill
    {"plugin:shell|open", answered<shell_open>},
    {"plugin:shell|execute", shell_execute},
    // settings store
    {"plugin:store|load", kStore<store_load>},
    {"plugin:store|reload", kStore<store_reload>},
    {"plugin:store|get", kStore<store_get>},
    {"plugin:store|set", kStore<store_set>},
    {"plugin:store|has", kStore<store_has>},
    {"plugin:store|delete", kStore<store_delete>},
    {"plugin:store|clear", kStore<store_clear>},
    {"plugin:store|reset", kStore<store_clear>},
    {"plugin:store|keys", kStore<store_keys>},
    {"plugin:store|values", kStore<store_values>},
    {"plugin:store|entries", kStore<store_entries>},
    {"plugin:store|length", kStore<store_length>},
    {"plugin:store|save", kStore<store_save>},
    // tray
    {"plugin:tray|get_by_id", unavailable},
    {"plugin:tray|remove_by_id", unavailable},
    {"plugin:tray|set_icon", unavailable},
    {"plugin:tray|set_menu", unavailable},
    {"plugin:tray|set_title", unavailable},
    {"plugin:tray|set_tooltip", unavailable},
    {"plugin:tray|set_visible", unavailable},
    // webview
    {"plugin:webview|get_all_webviews", unavailable},
    {"plugin:webview|webview_position", unavailable},
    {"plugin:webview|webview_size", unavailable},
    {"plugin:webview|internal_toggle_devtools", unavailable},
    // windows: queries only, answered by the main window
    {"plugin:window|get_all_windows", kWindowQuery},
    {"plugin:window|title", kWindowQuery},
    {"plugin:window|theme", kWindowQuery},
    {"plugin:window|scale_factor", kWindowQuery},
    {"plugin:window|inner_position", kWindowQuery},
    {"plugin:window|outer_position", kWindowQuery},
    {"plugin:window|inner_size", kWindowQuery},
    {"plugin:window|outer_size", kWindowQuery},
    {"plugin:window|current_monitor", kWindowQuery},
    {"plugin:window|primary_monitor", kWindowQuery},
    {"plugin:window|available_monitors", kWindowQuery},
    {"plugin:window|monitor_from_point", kWindowQuery},
    {"plugin:window|cursor_position", kWindowQuery},
    {"plugin:window|is_visible", kWindowQuery},
    {"plugin:window|is_focused", kWindowQuery},
    {"plugin:window|is_enabled", kWindowQuery},
    {"plugin:window|is_decorated", kWindowQuery},
    {"plugin:window|is_resizable", kWindowQuery},
    {"plugin:window|is_maximizable", kWindowQuery},
    {"plugin:window|is_minimizable", kWindowQuery},
    {"plugin:window|is_closable", kWindowQuery},
    {"plugin:window|is_maximized", kWindowQuery},
    {"plugin:window|is_minimized", kWindowQuery},
    {"plugin:window|is_fullscreen", kWindowQuery},
    {"plugin:window|is_always_on_top", kWindowQuery},
    // the title bar: a press on it hands the window to the window manager's move
    {"plugin:window|start_dragging", answered<window_drag>},
    // "Input Settings": {stickDeadzone, triggerThreshold}
    {"plugin:input|set_tuning", answered<input_set_tuning>},
    // "Launch on Startup": the desktop's autostart entry
    {"plugin:autostart|enable", answered<autostart_enable>},
    {"plugin:autostart|disable", answered<autostart_disable>},
    {"plugin:autostart|is_enabled", answered<autostart_is_enabled>},
    // "Test microphone": a few seconds recorded and recognised by the backend
    {"plugin:dictation|test_microphone", dictation_test_microphone},
    // why dictation is unavailable, for the Voice Input card
    {"plugin:dictation|capability", answered<dictation_capability>},
    // whether the desktop lets keys through, and its dialog asked again
    {"plugin:input|consent", answered<input_consent>},
    {"plugin:input|ask_consent", answered<input_ask_consent>},
    // credential store: the user's Gemini API key
    {"plugin:credentials|set_gemini_api_key", credentials_set},
    {"plugin:credentials|get_gemini_api_key", credentials_get},
    {"plugin:credentials|delete_gemini_api_key", credentials_delete},
});

} // namespace

std::span<const ShellOperation> shell_operations() {
    return kOperations;
}

const ShellOperation* find_shell_operation(std::string_view name) {
    auto found = std::ranges::find(kOperations, name, &ShellOperation::name);
    return found == kOperations.end() ? nullptr : &*found;
}

Status check_store_file_name(std::string_view file_name) {
    if (file_name.empty() || file_name == "." || file_name == ".." ||
        file_name.find_first_of("/\\") != std::string_view::npos ||
        file_name.find('\0') != std::string_view::npos)
        return fail("Invalid store file name: " + std::string(file_name) +
                    " (a plain file name in the app's data folder is expected)");
    return {};
}

} // namespace kestrelon
