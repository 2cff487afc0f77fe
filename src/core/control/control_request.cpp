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
    return parse_envelope(line, "request");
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
    return control_answer(outcome_result(outcome), outcome.kind == CommandOutcome::Kind::Failed
                                                       ? ControlErrorKind::Command
                                                       : ControlErrorKind::Request);
}

} // namespace kestrelon
