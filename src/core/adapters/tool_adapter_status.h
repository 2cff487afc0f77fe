#pragma once

// The tool adapter status record the adapter panel shows for every profile,
// computed fresh from the disk and the installed tool each time.

#include "core/adapters/adapter_context.h"
#include "core/adapters/cli_detection.h"
#include "core/json.h"
#include "core/vocabulary.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

enum class CapabilityState : std::uint8_t { Optimized, Fallback, Native };

std::string_view to_string(CapabilityState state);

struct ToolAdapterStatus {
    Profile profile = Profile::Terminal;
    // `optimized` only when the tool is supported and its configuration still
    // matches what was installed. The engine's adapter mode follows it.
    AdapterMode mode = AdapterMode::Native;
    bool supported = false;
    bool detected = false;
    std::optional<std::string> version;
    std::optional<std::string> executable_path;
    CapabilityState capability_state = CapabilityState::Native;
    std::vector<std::string> capabilities;
    bool installed = false;
    bool repairable = false;
    std::string config_path;
    std::optional<std::string> backup_path;
    std::vector<std::string> preview;
    std::vector<std::string> conflicts;
    std::string message;

    friend bool operator==(const ToolAdapterStatus&, const ToolAdapterStatus&) = default;
};

// Never fails: read and planning errors end up in `conflicts` and `message`,
// a missing or invalid manifest makes `installed` false.
ToolAdapterStatus tool_adapter_status(Profile profile, const std::filesystem::path& home,
                                      const AdapterContext& context);

// The same from a detection already made (detect_tools runs the three at
// once for the status list).
ToolAdapterStatus tool_adapter_status(Profile profile, const std::filesystem::path& home,
                                      const AdapterContext& context, const CliDetection& detection);

// The sentence for a tool that exists but did not answer `--version` in
// time, in place of "not detected in PATH".
std::string version_timeout_message(std::string_view executable);

// The record with its fifteen keys in their fixed order.
Json to_json(const ToolAdapterStatus& status);

} // namespace kestrelon
