#include "core/commands/request_envelope.h"

#include "core/json_text.h"

namespace kestrelon {

Result<RequestEnvelope> parse_envelope(std::string_view text, std::string_view surface) {
    const std::string invalid = "Invalid " + std::string(surface) + ": ";
    // A short text can nest deep enough to exhaust the stack when the value
    // is copied or freed.
    if (json_nested_too_deeply(text))
        return fail(invalid + "nested deeper than " + std::to_string(kMaxJsonNesting) + " levels");
    Json request = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (request.is_discarded())
        return fail(invalid + "not JSON");
    if (!request.is_object())
        return fail(invalid + "not a JSON object");
    auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string())
        return fail(invalid + "\"cmd\" must be a string");
    Json arguments = Json::object();
    if (auto args = request.find("args"); args != request.end() && !args->is_null())
        arguments = std::move(*args);
    if (!arguments.is_object())
        return fail(invalid + "\"args\" must be an object");
    return RequestEnvelope{cmd->get<std::string>(), std::move(arguments)};
}

Result<Json> outcome_result(const CommandOutcome& outcome) {
    if (outcome.kind == CommandOutcome::Kind::Ok)
        return outcome.value;
    return fail(outcome.value.is_string() ? outcome.value.get<std::string>()
                                          : json_text(outcome.value));
}

} // namespace kestrelon
