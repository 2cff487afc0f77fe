#pragma once

// A speech sidecar the test plays: it writes the lines the test gives it and
// ends when told to; its launcher records each start's arguments.

#include "core/dictation/speech_sidecar.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrelon::testing {

// A sidecar the test plays: it writes lines and ends when told to.
class ScriptedSidecar final : public SpeechSidecar {
public:
    explicit ScriptedSidecar(SpeechSidecarEvents events, int* stops)
        : events_(std::move(events)), stops_(stops) {}
    void request_stop() override { ++*stops_; }
    void write(const std::string& line) { events_.line(line); }
    void end(const std::string& how) { events_.exited(how); }

private:
    SpeechSidecarEvents events_;
    int* stops_;
};

class ScriptedSidecarLauncher final : public SpeechSidecarLauncher {
public:
    Result<std::unique_ptr<SpeechSidecar>> launch(const std::vector<std::string>& arguments,
                                                  SpeechSidecarEvents events) override {
        if (refuse)
            return fail(*refuse);
        launched.push_back(arguments);
        auto sidecar = std::make_unique<ScriptedSidecar>(std::move(events), &stops);
        current = sidecar.get();
        return sidecar;
    }
    std::optional<std::string> refuse;
    std::vector<std::vector<std::string>> launched;
    ScriptedSidecar* current = nullptr;
    int stops = 0;
};

} // namespace kestrelon::testing
