#include "core/bridge/bridge_router.h"

#include "core/bridge/bridge_permissions.h"
#include "core/bridge/shell_operations.h"
#include "core/commands/request_envelope.h"

#include <string>
#include <utility>

namespace kestrelon {
namespace {

constexpr std::string_view kSurface = "bridge request";

} // namespace

void BridgeRouter::handle(std::string_view request, const BridgeAnswer& answer) {
    auto parsed = parse_envelope(request, kSurface);
    if (!parsed)
        return answer(fail(parsed.error()));
    const auto& [operation, arguments] = *parsed;
    if (!is_shell_operation(operation))
        return answer(outcome_result(services_.dispatch(operation, arguments)));
    if (auto granted = check_operation(operation); !granted)
        return answer(fail(granted.error()));
    // Granted means listed, so the row is there.
    ShellContext context{services_, next_listener_id_};
    find_shell_operation(operation)->serve(context, ShellCall{operation, arguments, answer});
}

} // namespace kestrelon
