#pragma once

// Whether dictation can run here, as the speech sidecar itself answers
// `--check` for the engine the settings choose: it looks for the model (or
// the configured program) and a sound server, and prints
// {"available": bool, "reason": text}.

#include "core/adapters/process_launcher.h"
#include "core/dictation/speech_options.h"
#include "core/result.h"

#include <string>

namespace kestrelon {

struct DictationCapability {
    bool available = false;
    // Why not, when not available.
    std::string reason;
};

// Runs `sidecar --check` through `launcher` and waits for its answer; every
// failure (a bad setting, no sidecar, a check that crashes, hangs or answers
// nonsense) is a "no" with its reason.
DictationCapability check_speech_sidecar(ProcessLauncher& launcher, const std::string& sidecar,
                                         const Result<SpeechOptions>& options);

} // namespace kestrelon
