#include "app/desktop/single_instance.h"

#include "core/control/control_request.h"
#include "core/json_text.h"
#include "platform/posix/control_socket.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace kestrelon {
namespace {

// A running app accepts at once and shows its window in well under a
// second; this only bounds a hung one.
constexpr std::chrono::seconds kShowTimeout{5};

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stderr);
}

Status ask_to_show(const ControlLocation& location) {
    UniqueFd connection = TRY(connect_control_socket(location, kShowTimeout));
    std::string answer = TRY(exchange_control_line(
        connection.get(), json_text(Json{{"cmd", kShowWindowCommand}}), kShowTimeout));
    Json reply = Json::parse(answer, nullptr, /*allow_exceptions=*/false);
    if (!reply.is_object() || reply.value("ok", false) != true)
        return fail("it answered: " + answer);
    return {};
}

EndThisStart show_the_running_app(const ControlLocation& location) {
    if (auto shown = ask_to_show(location); !shown) {
        say("Kestrelon is already running, but it could not be asked to show its window: " +
            shown.error());
        return {1};
    }
    say("Kestrelon is already running; showing its window.");
    return {0};
}

Result<InstanceClaim> take_this_users_lock() {
    return take_instance_lock(TRY(current_instance_lock_location()));
}

} // namespace

std::variant<FirstInstance, EndThisStart> claim_single_instance(LogSink& log) {
    const ControlLocation control = current_control_location();
    auto claim = take_this_users_lock();
    if (!claim) {
        say("Kestrelon cannot tell whether it is already running, so it does not start: " +
            claim.error());
        return EndThisStart{1};
    }
    if (std::holds_alternative<AnotherInstanceRunning>(*claim))
        return show_the_running_app(control);
    FirstInstance first{.lock = std::move(std::get<InstanceLock>(*claim)),
                        .socket_path = control.socket_path};
    // Without the socket the app still runs; the lock keeps it the only one.
    if (auto listening = listen_control_socket(control))
        first.control = std::move(*listening);
    else
        log.error("Control socket not available: " + listening.error());
    return first;
}

} // namespace kestrelon
