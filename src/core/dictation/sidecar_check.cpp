#include "core/dictation/sidecar_check.h"

#include "core/json.h"

#include <chrono>

namespace kestrelon {
namespace {

// The check loads no model: it only looks for files and connects to the
// sound server, which answers at once or not at all.
constexpr std::chrono::seconds kCheckDeadline{10};

DictationCapability unavailable(std::string reason) {
    return {false, std::move(reason)};
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

DictationCapability read_answer(const std::string& text) {
    Json answer = Json::parse(text, nullptr, false);
    if (!answer.is_object() || !answer.contains("available") || !answer["available"].is_boolean())
        return unavailable("the speech sidecar's check gave no answer: " + trimmed(text));
    if (answer["available"].get<bool>())
        return {true, ""};
    const Json reason = answer.value("reason", Json());
    if (!reason.is_string() || reason.get_ref<const std::string&>().empty())
        return unavailable("the speech sidecar gave no reason");
    return unavailable(reason.get<std::string>());
}

} // namespace

DictationCapability check_speech_sidecar(ProcessLauncher& launcher, const std::string& sidecar,
                                         const Result<SpeechOptions>& options) {
    if (!options)
        return unavailable(options.error());
    SpeechOptions check = *options;
    check.check = true;
    ProcessRequest request;
    request.program = sidecar;
    request.arguments = to_arguments(check);
    request.deadline = kCheckDeadline;
    if (!launcher.locate(request))
        return unavailable("the speech sidecar is missing: " + sidecar);
    auto finished = launcher.run_to_completion(request);
    if (!finished)
        return unavailable("the speech sidecar's check failed: " + finished.error());
    if (finished->exit_code != 0)
        return unavailable("the speech sidecar's check failed with exit code " +
                           std::to_string(finished->exit_code) + ": " +
                           trimmed(finished->standard_error));
    return read_answer(finished->standard_output);
}

} // namespace kestrelon
