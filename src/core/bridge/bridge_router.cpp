#include "core/bridge/bridge_router.h"

#include "core/bridge/bridge_permissions.h"
#include "core/bridge/shell_operations.h"
#include "core/json_text.h"

#include <string>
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

} // namespace

void BridgeRouter::handle(std::string_view request, const BridgeAnswer& answer) {
    auto parsed = parse_request(request);
    if (!parsed)
        return answer(fail(parsed.error()));
    const auto& [operation, arguments] = *parsed;
    if (!is_shell_operation(operation))
        return answer(command_result(services_.dispatch(operation, arguments)));
    if (auto granted = check_operation(operation); !granted)
        return answer(fail(granted.error()));
    // Granted means listed, so the row is there.
    ShellContext context{services_, next_listener_id_};
    find_shell_operation(operation)->serve(context, ShellCall{operation, arguments, answer});
}

} // namespace kestrelon
