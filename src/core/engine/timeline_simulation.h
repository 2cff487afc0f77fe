#pragma once

// Runs the real engine tick on a simulated clock against a scripted
// controller and a recording synthesiser, as `kestrelon-cli simulate` does.
// The timeline is JSON:
//     {"profile": "claude", "variant": "unknown", "optimized": ["claude"],
//      "enabled": true, "connected": true, "until": 1000,
//      "steps": [{"at": 0, "buttons": {"west": true}},
//                {"at": 100, "axes": {"left_trigger": 0.7}},
//                {"at": 900, "synth": "fail-key:End"}]}
// Ticks happen at t = 0, 8, 16, ... ms up to `until`; a step applies before
// the first tick at or after its `at`. Everything that happens is reported
// as one JSON object per line, in order: key events, wheel inputs, action
// events, log lines, and last the published controller-state record.

#include "core/json.h"
#include "core/result.h"
#include "core/vocabulary.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrelon {

struct TimelineStep {
    double at_ms = 0;
    std::map<ControllerButton, bool> buttons;
    std::map<ControllerAxis, std::optional<float>> axes; // nullopt: axis absent
    std::optional<Profile> profile;
    std::optional<TerminalVariant> variant;
    std::optional<std::vector<Profile>> optimized;
    std::optional<bool> enabled;
    std::optional<bool> connected;
    std::optional<std::string> synth; // "unavailable", "fail-key:NAME" or "ok"
};

struct Timeline {
    Profile profile = Profile::Claude;
    TerminalVariant variant = TerminalVariant::Unknown;
    std::vector<Profile> optimized;
    bool enabled = true;
    bool connected = true;
    std::int64_t until_ms = 0;
    std::vector<TimelineStep> steps; // sorted by `at`, stable
};

// Validates a timeline; the error names the offending member, e.g.
// "steps[2].buttons: unknown button: triangle".
Result<Timeline> parse_timeline(const Json& json);

// Runs the timeline and hands every output line to `emit`.
void run_timeline(const Timeline& timeline, const std::function<void(const Json&)>& emit);

} // namespace kestrelon
