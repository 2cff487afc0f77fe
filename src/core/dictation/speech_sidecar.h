#pragma once

// The running speech sidecar as the backend sees it: a child process whose
// standard output lines arrive one by one, which is asked to finish by
// closing its standard input. The POSIX implementation lives in
// platform/posix/posix_speech_sidecar.h.

#include "core/result.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

// The sidecar's file name, beside the app's executable.
inline constexpr std::string_view kSpeechSidecarName = "kestrelon-stt";

struct SpeechSidecarEvents {
    // Each line the sidecar writes, without its line break.
    std::function<void(std::string line)> line;
    // Once, after the last line: how it ended ("exit code 0", "signal 9").
    std::function<void(std::string how)> exited;
};

class SpeechSidecar {
public:
    // Ends the child at once if it still runs and waits for it.
    virtual ~SpeechSidecar() = default;
    // Asks the child to finish its utterance; does not wait. A child that
    // has not ended some seconds later is killed.
    virtual void request_stop() = 0;
};

class SpeechSidecarLauncher {
public:
    virtual ~SpeechSidecarLauncher() = default;
    // The events arrive on a thread of the launcher's own.
    virtual Result<std::unique_ptr<SpeechSidecar>> launch(const std::vector<std::string>& arguments,
                                                          SpeechSidecarEvents events) = 0;
};

} // namespace kestrelon
