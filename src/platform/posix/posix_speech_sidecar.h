#pragma once

// SpeechSidecarLauncher over spawn_child: the sidecar's standard input is a
// pipe the backend closes to ask it to finish, its standard output a pipe a
// reader thread splits into lines, its standard error the backend's own (its
// log lines land with the app's). It runs in a process group of its own, so
// that a kill also ends the recogniser program it may have started.

#include "core/dictation/speech_sidecar.h"

#include <chrono>
#include <string>

namespace kestrelon {

class PosixSpeechSidecarLauncher final : public SpeechSidecarLauncher {
public:
    // `program` is the sidecar's path. A sidecar that has not ended
    // `stop_grace` after being asked to stop is killed.
    explicit PosixSpeechSidecarLauncher(
        std::string program, std::chrono::milliseconds stop_grace = std::chrono::seconds(10))
        : program_(std::move(program)), stop_grace_(stop_grace) {}

    Result<std::unique_ptr<SpeechSidecar>> launch(const std::vector<std::string>& arguments,
                                                  SpeechSidecarEvents events) override;

private:
    std::string program_;
    std::chrono::milliseconds stop_grace_;
};

} // namespace kestrelon
