#include "core/bridge/bridge_router.h"

#include "core/bridge/bridge_permissions.h"
#include "core/bridge/link_rule.h"
#include "core/json_text.h"

#include <utility>

namespace kestrelon {
namespace {

struct BridgeRequest {
    std::string operation;
    Json arguments;
};

Result<BridgeRequest> parse_request(std::string_view text) {
    // A value nested deeper than any page needs would overflow the stack
    // when the store copies it.
    if (json_nested_too_deeply(text))
        return fail("Invalid bridge request: nested deeper than " +
                    std::to_string(kMaxJsonNesting) + " levels");
    Json request = Json::parse(text, nullptr, false);
    if (request.is_discarded() || !request.is_object())
        return fail("Invalid bridge request: not a JSON object");
    auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string())
        return fail("Invalid bridge request: \"cmd\" must be a string");
    Json arguments = Json::object();
    if (auto args = request.find("args"); args != request.end() && !args->is_null())
        arguments = *args;
    if (!arguments.is_object())
        return fail("Invalid bridge request: \"args\" must be an object");
    return BridgeRequest{cmd->get<std::string>(), std::move(arguments)};
}

Result<Json> command_result(const CommandOutcome& outcome) {
    if (outcome.kind == CommandOutcome::Kind::Ok)
        return outcome.value;
    return fail(outcome.value.is_string() ? outcome.value.get<std::string>()
                                          : json_text(outcome.value));
}

Result<std::string> string_argument(const Json& arguments, std::string_view operation,
                                    const char* name) {
    auto found = arguments.find(name);
    if (found == arguments.end() || !found->is_string())
        return fail(std::string(operation) + ": argument \"" + name + "\" must be a string");
    return found->get<std::string>();
}

// "plugin:store|get" -> {"store", "get"}
std::pair<std::string_view, std::string_view> split_operation(std::string_view operation) {
    std::string_view rest = operation.substr(std::string_view("plugin:").size());
    std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos)
        return {rest, {}};
    return {rest.substr(0, bar), rest.substr(bar + 1)};
}

Result<Json> not_available(std::string_view operation) {
    return fail("Not available in this shell: " + std::string(operation));
}

Json entries_json(const std::vector<std::pair<std::string, Json>>& entries) {
    Json out = Json::array();
    for (const auto& [key, value] : entries)
        out.push_back(Json::array({key, value}));
    return out;
}

} // namespace

Status check_store_file_name(std::string_view file_name) {
    if (file_name.empty() || file_name == "." || file_name == ".." ||
        file_name.find_first_of("/\\") != std::string_view::npos ||
        file_name.find('\0') != std::string_view::npos)
        return fail("Invalid store file name: " + std::string(file_name) +
                    " (a plain file name in the app's data folder is expected)");
    return {};
}

void BridgeRouter::handle(std::string_view request, const BridgeAnswer& answer) {
    auto parsed = parse_request(request);
    if (!parsed)
        return answer(fail(parsed.error()));
    const auto& [operation, arguments] = *parsed;
    if (!is_shell_operation(operation))
        return answer(command_result(services_.dispatch(operation, arguments)));
    if (auto granted = check_operation(operation); !granted)
        return answer(fail(granted.error()));
    route(operation, arguments, answer);
}

void BridgeRouter::route(std::string_view operation, const Json& arguments,
                         const BridgeAnswer& answer) {
    auto [area, name] = split_operation(operation);
    if (area == "store")
        return answer(run_store(operation, arguments));
    if (area == "shell")
        return run_shell(operation, arguments, answer);
    if (area == "credentials")
        return run_credentials(operation, arguments, answer);
    if (area == "event")
        return answer(run_event(operation, arguments));
    if (area == "app")
        return answer(run_app(operation));
    if (area == "os")
        return answer(run_os(operation));
    if (area == "window")
        return answer(run_window(operation));
    if (area == "autostart")
        return answer(run_autostart(operation));
    if (area == "dictation" && name == "test_microphone")
        return services_.test_microphone(answer);
    answer(not_available(operation));
}

Result<Json> BridgeRouter::run_store(std::string_view operation, const Json& arguments) {
    std::string_view name = split_operation(operation).second;
    std::string file_name = TRY(string_argument(arguments, operation, "path"));
    TRY(check_store_file_name(file_name));
    std::shared_ptr<SettingsStore> store = TRY(services_.open_store(file_name));
    if (name == "load")
        return Json(nullptr);
    if (name == "get" || name == "set" || name == "has" || name == "delete") {
        std::string key = TRY(string_argument(arguments, operation, "key"));
        if (name == "get") {
            std::optional<Json> value = store->get(key);
            return Json::array({value.value_or(Json(nullptr)), value.has_value()});
        }
        if (name == "has")
            return Json(store->has(key));
        if (name == "delete")
            return Json(store->erase(key));
        auto value = arguments.find("value");
        if (value == arguments.end())
            return fail(std::string(operation) + ": argument \"value\" is missing");
        store->set(key, *value);
        return Json(nullptr);
    }
    // No defaults are configured, so resetting empties the store like clear.
    if (name == "clear" || name == "reset") {
        store->clear();
        return Json(nullptr);
    }
    if (name == "keys")
        return Json(store->keys());
    if (name == "values")
        return Json(store->values());
    if (name == "entries")
        return entries_json(store->entries());
    if (name == "length")
        return Json(store->length());
    if (name == "reload") {
        store->reload();
        return Json(nullptr);
    }
    if (name == "save") {
        TRY(store->save());
        return Json(nullptr);
    }
    return not_available(operation);
}

void BridgeRouter::run_shell(std::string_view operation, const Json& arguments,
                             const BridgeAnswer& answer) {
    std::string_view name = split_operation(operation).second;
    if (name == "open") {
        auto link = string_argument(arguments, operation, "path");
        if (!link)
            return answer(fail(link.error()));
        if (!is_openable_link(*link))
            return answer(fail("Not allowed: the link " + json_text(*link) +
                               " is not an http(s)://, mailto: or tel: link"));
        auto opened = services_.open_link(*link);
        return answer(opened ? Result<Json>(Json(nullptr)) : fail(opened.error()));
    }
    if (name != "execute")
        return answer(not_available(operation));
    auto program = string_argument(arguments, operation, "program");
    if (!program)
        return answer(fail(program.error()));
    auto sidecar = arguments.find("sidecar");
    bool as_sidecar = sidecar != arguments.end() && sidecar->is_boolean() && sidecar->get<bool>();
    if (auto allowed = check_execute(*program, as_sidecar); !allowed)
        return answer(fail(allowed.error()));
    std::vector<std::string> program_arguments;
    if (auto args = arguments.find("args"); args != arguments.end() && !args->is_null()) {
        if (!args->is_array())
            return answer(
                fail(std::string(operation) + ": argument \"args\" must be an array of strings"));
        for (const Json& argument : *args) {
            if (!argument.is_string())
                return answer(fail(std::string(operation) +
                                   ": argument \"args\" must be an array of strings"));
            program_arguments.push_back(argument.get<std::string>());
        }
    }
    services_.execute_sidecar(program_arguments, answer);
}

void BridgeRouter::run_credentials(std::string_view operation, const Json& arguments,
                                   const BridgeAnswer& answer) {
    std::string_view name = split_operation(operation).second;
    if (name == "get_gemini_api_key")
        return services_.read_gemini_key(answer);
    if (name == "delete_gemini_api_key")
        return services_.delete_gemini_key(answer);
    if (name != "set_gemini_api_key")
        return answer(not_available(operation));
    auto key = string_argument(arguments, operation, "key");
    if (!key)
        return answer(fail(key.error()));
    if (key->empty())
        return answer(
            fail("The Gemini API key is empty; delete the key instead of storing an empty one"));
    services_.store_gemini_key(*key, answer);
}

Result<Json> BridgeRouter::run_event(std::string_view operation, const Json& arguments) {
    std::string_view name = split_operation(operation).second;
    std::string event = TRY(string_argument(arguments, operation, "event"));
    if (name == "listen")
        return Json(next_listener_id_++);
    if (name == "unlisten")
        return Json(nullptr);
    // emit and emit_to: the page is the only listener there is.
    auto payload = arguments.find("payload");
    services_.emit(event, payload == arguments.end() ? Json(nullptr) : *payload);
    return Json(nullptr);
}

Result<Json> BridgeRouter::run_app(std::string_view operation) {
    std::string_view name = split_operation(operation).second;
    if (name == "register_listener" || name == "remove_listener")
        return Json(nullptr);
    if (name == "supports_multiple_windows")
        return Json(false);
    auto fact = services_.app_facts.find(std::string(name));
    if (fact == services_.app_facts.end())
        return not_available(operation);
    return *fact;
}

Result<Json> BridgeRouter::run_window(std::string_view operation) {
    if (split_operation(operation).second != "start_dragging")
        return services_.query_window(operation);
    TRY(services_.start_window_drag());
    return Json(nullptr);
}

Result<Json> BridgeRouter::run_autostart(std::string_view operation) {
    std::string_view name = split_operation(operation).second;
    if (name == "is_enabled")
        return Json(services_.autostart_enabled());
    TRY(services_.set_autostart(name == "enable"));
    return Json(nullptr);
}

Result<Json> BridgeRouter::run_os(std::string_view operation) {
    auto fact = services_.os_facts.find(std::string(split_operation(operation).second));
    if (fact == services_.os_facts.end())
        return not_available(operation);
    return *fact;
}

} // namespace kestrelon
