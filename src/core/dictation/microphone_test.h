#pragma once

// "Test microphone" in the Settings dialog: the speech sidecar records a few
// seconds from the microphone with the engine the settings choose, keeps
// what it heard in a WAV file, and the page is shown how loud that was and
// what was recognised.
//
//     kestrelon-stt [engine options] --seconds 3 --record /tmp/x.wav
//     → {"text": "hello", "peak": 0.42, "rms": 0.05}

#include "core/dictation/speech_options.h"
#include "core/json.h"
#include "core/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

inline constexpr double kMicrophoneTestSeconds = 3;

std::vector<std::string> microphone_test_arguments(SpeechOptions options,
                                                   const std::string& recording);

// Fractions of full scale: the loudest sample and the root mean square.
struct SoundLevel {
    double peak = 0;
    double rms = 0;
};
SoundLevel sound_level(std::span<const std::int16_t> samples);

// Reads what the sidecar wrote and recorded into the page's answer; a
// capture that could not run is the sidecar's own reason.
Result<Json> microphone_test_result(std::string_view sidecar_output, std::string_view recording);

} // namespace kestrelon
