#pragma once

// What the speech sidecar is told on its command line, and where the backend
// gets it from: the `speechRecognition` settings key.
//
//     kestrelon-stt                                   built-in recogniser, microphone
//     kestrelon-stt --engine command --program whisper-run --arg -m --arg model.bin
//     kestrelon-stt --source clip.wav --record heard.wav
//     kestrelon-stt --check                           prints {"available":..,"reason":..}
//
// The settings value: {"engine": "builtin" | "command", "program": "...",
// "arguments": ["...", ...]}; an absent key means the built-in recogniser.
// The command engine runs the program with its arguments and then the path
// of a WAV file holding the utterance, and takes what it prints as the text.

#include "core/json.h"
#include "core/result.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

inline constexpr std::string_view kSpeechSettingsKey = "speechRecognition";

enum class SpeechEngineKind { Builtin, Command };

struct SpeechOptions {
    SpeechEngineKind engine = SpeechEngineKind::Builtin;
    // The command engine's program and its arguments.
    std::string program;
    std::vector<std::string> arguments;
    // The built-in recogniser's model folder; nullopt for the system's.
    std::optional<std::string> model;
    // Read this WAV file instead of the microphone.
    std::optional<std::string> source;
    // Also write the captured audio to this WAV file.
    std::optional<std::string> record;
    // Stop by itself after this many seconds (microphone tests), instead of
    // waiting for "stop" or the end of standard input.
    std::optional<double> seconds;
    // Only check whether dictation can run, and say why not.
    bool check = false;

    bool operator==(const SpeechOptions&) const = default;
};

std::vector<std::string> to_arguments(const SpeechOptions& options);
Result<SpeechOptions> parse_speech_arguments(std::span<const std::string> arguments);

// The engine choice stored under kSpeechSettingsKey; a bad value is an error
// that names the fault.
Result<SpeechOptions> speech_options_from_settings(const std::optional<Json>& stored);

} // namespace kestrelon
