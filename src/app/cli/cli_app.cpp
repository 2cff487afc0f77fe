#include "app/cli/cli_verbs.h"

#include "core/control/control_request.h"
#include "core/control/pad_request.h"
#include "core/json.h"
#include "core/json_text.h"
#include "platform/posix/control_socket.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace kestrelon::cli {
namespace {

constexpr std::string_view kAppUsage = "Usage: kestrelon-cli app invoke COMMAND [JSON-ARGS] | "
                                       "app show | app pad connect [NAME] | "
                                       "app pad set INPUT=VALUE ... | app pad disconnect";
constexpr std::string_view kNotRunningText = "Kestrelon is not running";
// Long enough for the slowest command (an adapter install runs the tool).
constexpr std::chrono::seconds kAnswerTimeout{120};
// A running app accepts at once; this only bounds one that has hung.
constexpr std::chrono::seconds kConnectTimeout{5};

constexpr int kNotRunningStatus = 3;

int not_running(std::string_view text = kNotRunningText) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    return kNotRunningStatus;
}

int print(const Json& value, int exit_status) {
    const std::string line = json_text(value);
    std::printf("%s\n", line.c_str());
    return exit_status;
}

// Sends the request to the running app and prints its answer: the value
// (exit 0), or the error text as a JSON string (exit 1 when the command ran
// and failed, 2 when the request was refused).
int ask_app(const Json& request) {
    auto connection = connect_control_socket(current_control_location(), kConnectTimeout);
    if (!connection)
        return not_running(connection.error() == kNoAnswerInTimeText ? kNoAnswerInTimeText
                                                                     : kNotRunningText);
    auto answer = exchange_control_line(connection->get(), json_text(request), kAnswerTimeout);
    if (!answer)
        return not_running(answer.error() == kNoAnswerInTimeText ? kNoAnswerInTimeText
                                                                 : kNotRunningText);
    Json reply = Json::parse(*answer, nullptr, /*allow_exceptions=*/false);
    if (!reply.is_object() || !reply.contains("ok"))
        return not_running("Kestrelon sent an answer that is not understood: " + *answer);
    if (reply["ok"] == true)
        return print(reply["value"], 0);
    return print(reply["error"], reply["kind"] == "command" ? 1 : 2);
}

int run_app_invoke(Arguments arguments) {
    if (arguments.empty() || arguments.size() > 2)
        return usage_error("Usage: kestrelon-cli app invoke COMMAND [JSON-ARGS]");
    const std::string command(arguments[0]);
    Json command_arguments = Json::object();
    if (arguments.size() == 2) {
        command_arguments = Json::parse(arguments[1], nullptr, /*allow_exceptions=*/false);
        if (command_arguments.is_discarded())
            return usage_error("invalid args for command `" + command +
                               "`: JSON-ARGS is not valid JSON");
    }
    return ask_app(Json{{"cmd", command}, {"args", command_arguments}});
}

// Each value goes as the number (or boolean) it spells, or as the text when
// it spells none; the app checks names, types and ranges.
int run_pad_set(Arguments assignments) {
    if (assignments.empty())
        return usage_error("Usage: kestrelon-cli app pad set INPUT=VALUE [INPUT=VALUE ...]");
    Json inputs = Json::object();
    for (std::string_view assignment : assignments) {
        std::size_t equals = assignment.find('=');
        if (equals == std::string_view::npos)
            return usage_error("Expected INPUT=VALUE, got: " + std::string(assignment));
        inputs[std::string(assignment.substr(0, equals))] =
            pad_value_from_text(assignment.substr(equals + 1));
    }
    return ask_app(Json{{"cmd", kPadSetCommand}, {"args", {{"inputs", inputs}}}});
}

int run_pad(Arguments arguments) {
    if (arguments.empty())
        return usage_error(kAppUsage);
    const std::string_view verb = arguments[0];
    if (verb == "connect" && arguments.size() <= 2) {
        Json args = Json::object();
        if (arguments.size() == 2)
            args["name"] = std::string(arguments[1]);
        return ask_app(Json{{"cmd", kPadConnectCommand}, {"args", args}});
    }
    if (verb == "set")
        return run_pad_set(arguments.subspan(1));
    if (verb == "disconnect" && arguments.size() == 1)
        return ask_app(Json{{"cmd", kPadDisconnectCommand}});
    return usage_error(kAppUsage);
}

} // namespace

// kestrelon-cli app ...: talks to the running app through its control socket.
int run_app(Arguments arguments) {
    if (arguments.empty())
        return usage_error(kAppUsage);
    const std::string_view verb = arguments[0];
    if (verb == "invoke")
        return run_app_invoke(arguments.subspan(1));
    if (verb == "show" && arguments.size() == 1)
        return ask_app(Json{{"cmd", kShowWindowCommand}});
    if (verb == "pad")
        return run_pad(arguments.subspan(1));
    return usage_error(kAppUsage);
}

} // namespace kestrelon::cli
