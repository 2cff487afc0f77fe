#pragma once

// SpeechSidecarLauncher over spawn_child: the sidecar's standard input is a
// pipe the backend closes to ask it to finish, its standard output a pipe a
// reader thread splits into lines, its standard error the backend's own (its
// log lines land with the app's). It runs in a process group of its own.
// Ending it goes by SIGTERM first: the recogniser program it may have started
// runs in a group of the sidecar's making, which only the sidecar can end.

#include "core/dictation/speech_sidecar.h"

#include <chrono>
#include <string>

namespace kestrelon {

class PosixSpeechSidecarLauncher final : public SpeechSidecarLauncher {
public:
    // `program` is the sidecar's path. A sidecar that has not ended
    // `stop_grace` after being asked to stop gets SIGTERM, on which it stops
    // its recogniser program and removes its recording; one that has still
    // not ended `terminate_grace` later is killed with its process group.
    explicit PosixSpeechSidecarLauncher(
        std::string program, std::chrono::milliseconds stop_grace = std::chrono::seconds(10),
        std::chrono::milliseconds terminate_grace = std::chrono::seconds(2))
        : program_(std::move(program)), stop_grace_(stop_grace), terminate_grace_(terminate_grace) {
    }

    Result<std::unique_ptr<SpeechSidecar>> launch(const std::vector<std::string>& arguments,
                                                  SpeechSidecarEvents events) override;

private:
    std::string program_;
    std::chrono::milliseconds stop_grace_;
    std::chrono::milliseconds terminate_grace_;
};

} // namespace kestrelon
