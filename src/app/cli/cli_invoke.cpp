#include "app/backend/backend.h"
#include "app/cli/cli_verbs.h"

#include "core/json.h"
#include "core/json_text.h"
#include "core/log_sink.h"

#include <cstdio>
#include <string>

namespace kestrelon::cli {
namespace {

int print(const Json& value, int exit_status) {
    const std::string line = json_text(value);
    std::printf("%s\n", line.c_str());
    return exit_status;
}

int exit_status_of(CommandOutcome::Kind kind) {
    switch (kind) {
    case CommandOutcome::Kind::Ok:
        return 0;
    case CommandOutcome::Kind::Failed:
        return 1;
    case CommandOutcome::Kind::ShellError:
        return 2;
    }
    return 2;
}

} // namespace

// kestrelon-cli invoke COMMAND [JSON-ARGS]: one command on a fresh backend.
int run_invoke(Arguments arguments) {
    if (arguments.empty() || arguments.size() > 2)
        return usage_error("Usage: kestrelon-cli invoke COMMAND [JSON-ARGS]");
    const std::string_view command = arguments[0];
    Json command_arguments = Json::object();
    if (arguments.size() == 2) {
        command_arguments = Json::parse(arguments[1], nullptr, /*allow_exceptions=*/false);
        if (command_arguments.is_discarded())
            return usage_error("invalid args for command `" + std::string(command) +
                               "`: JSON-ARGS is not valid JSON");
    }
    StreamLogSink log(stderr, stderr);
    BackendOptions options;
    options.check_dictation_at_start = false;
    options.consent_asked_by_window = false;
    auto backend = Backend::create(log, std::move(options));
    if (!backend)
        return print(Json(backend.error()), 1);
    CommandOutcome outcome = (*backend)->dispatch(command, command_arguments);
    return print(outcome.value, exit_status_of(outcome.kind));
}

} // namespace kestrelon::cli
