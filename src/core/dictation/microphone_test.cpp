#include "core/dictation/microphone_test.h"

#include "core/dictation/dictation_message.h"
#include "core/dictation/wav_file.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kestrelon {
namespace {

constexpr double kFullScale = 32768.0;

struct Heard {
    std::optional<std::string> text;
    std::optional<std::string> error;
    std::optional<DictationStatus> end;
};

Heard read_lines(std::string_view output) {
    Heard heard;
    for (std::size_t start = 0; start < output.size();) {
        std::size_t end = std::min(output.find('\n', start), output.size());
        auto message = parse_dictation_line(output.substr(start, end - start));
        start = end + 1;
        if (!message)
            continue;
        const std::string& type = (*message)["type"].get_ref<const std::string&>();
        if (type == "final")
            heard.text = message->value("text", "");
        else if (type == "error" && !heard.error)
            heard.error = message->value("message", "");
        else if (auto status = status_of(*message); status && ends_capture(*status))
            heard.end = status;
    }
    return heard;
}

} // namespace

std::vector<std::string> microphone_test_arguments(SpeechOptions options,
                                                   const std::string& recording) {
    options.seconds = kMicrophoneTestSeconds;
    options.record = recording;
    options.source.reset();
    options.check = false;
    return to_arguments(options);
}

SoundLevel sound_level(std::span<const std::int16_t> samples) {
    if (samples.empty())
        return {};
    double peak = 0;
    double squares = 0;
    for (std::int16_t sample : samples) {
        const double value = std::abs(static_cast<double>(sample)) / kFullScale;
        peak = std::max(peak, value);
        squares += value * value;
    }
    return {std::min(peak, 1.0), std::sqrt(squares / static_cast<double>(samples.size()))};
}

Result<Json> microphone_test_result(std::string_view sidecar_output, std::string_view recording) {
    Heard heard = read_lines(sidecar_output);
    if (heard.end == DictationStatus::Denied)
        return fail("Microphone access denied" + (heard.error ? ": " + *heard.error : ""));
    if (heard.end == DictationStatus::Unavailable)
        return fail(heard.error.value_or("Speech recognition is unavailable"));
    if (!heard.text)
        return fail("The microphone test ended without a result" +
                    (heard.error ? ": " + *heard.error : ""));
    auto samples =
        TRY(with_context(decode_wav(recording), "The microphone test's recording is unreadable"));
    SoundLevel level = sound_level(samples);
    Json answer{{"text", *heard.text}, {"peak", level.peak}, {"rms", level.rms}};
    if (heard.error)
        answer["error"] = *heard.error;
    return answer;
}

} // namespace kestrelon
