#include "core/control/control_request.h"

#include "core/json_text.h"

namespace kestrelon {
namespace {

std::string answer_line(const Json& answer) {
    return json_text(answer) + "\n";
}

} // namespace

Result<ControlRequest> parse_control_request(std::string_view line) {
    if (line.size() > kMaxControlLineBytes)
        return fail(std::string(kLineTooLongText));
    // A short line can nest deep enough to exhaust the stack when the value is freed.
    if (json_nested_too_deeply(line))
        return fail("Invalid request: nested too deeply");
    Json request = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (request.is_discarded())
        return fail("Invalid request: not JSON");
    if (!request.is_object())
        return fail("Invalid request: not a JSON object");
    auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string())
        return fail("Invalid request: \"cmd\" must be a string");
    Json arguments = Json::object();
    if (auto args = request.find("args"); args != request.end() && !args->is_null())
        arguments = std::move(*args);
    return ControlRequest{cmd->get<std::string>(), std::move(arguments)};
}

std::string control_value_answer(const Json& value) {
    return answer_line(Json{{"ok", true}, {"value", value}});
}

std::string control_error_answer(std::string_view text, ControlErrorKind kind) {
    return answer_line(Json{{"ok", false},
                            {"error", std::string(text)},
                            {"kind", kind == ControlErrorKind::Command ? "command" : "request"}});
}

std::string control_answer(const Result<Json>& outcome, ControlErrorKind error_kind) {
    if (outcome)
        return control_value_answer(*outcome);
    return control_error_answer(outcome.error(), error_kind);
}

std::string control_answer(const CommandOutcome& outcome) {
    if (outcome.kind == CommandOutcome::Kind::Ok)
        return control_value_answer(outcome.value);
    std::string text =
        outcome.value.is_string() ? outcome.value.get<std::string>() : outcome.value.dump();
    return control_error_answer(text, outcome.kind == CommandOutcome::Kind::Failed
                                          ? ControlErrorKind::Command
                                          : ControlErrorKind::Request);
}

} // namespace kestrelon
