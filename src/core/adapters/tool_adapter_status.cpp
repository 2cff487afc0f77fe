#include "core/adapters/tool_adapter_status.h"

#include "core/adapters/binding_plan.h"
#include "core/adapters/cli_detection.h"
#include "core/adapters/manifest.h"
#include "core/adapters/tool_list.h"
#include "core/text/utf8.h"

namespace kestrelon {
namespace {

constexpr std::string_view kNotDetected =
    "CLI not detected in PATH or common user install locations. Native mappings remain "
    "available; optimized installation is disabled.";
constexpr std::string_view kVersionUnreadable =
    "CLI detected, but its version could not be evaluated. Native mappings remain available; "
    "optimized installation is disabled.";
constexpr std::string_view kTooOld =
    "This CLI predates Kestrelon's verified keybinding API. Native mappings remain available; "
    "update the CLI to enable optimized bindings.";
constexpr std::string_view kResolveConflicts = "Resolve the listed conflicts before installing.";
constexpr std::string_view kReviewBindings =
    "Native mode is active. Review the exact bindings before installing.";
constexpr std::string_view kInstalled = "Optimized bindings are installed.";
constexpr std::string_view kDrifted = "The config changed after installation. Native mode is "
                                      "active; removal will preserve unrelated edits.";
constexpr std::string_view kOutdated =
    "Bindings from an earlier Kestrelon version are installed. Native mode is active; repair "
    "replaces them with the current ones.";
constexpr std::string_view kOutsideTable =
    "Bindings are installed, but this CLI version is outside Kestrelon's verified capability "
    "table. Native mode is active until the CLI is updated or the adapter is migrated.";

ToolAdapterStatus terminal_status(const AdapterEnvironment& environment) {
    ToolAdapterStatus status;
    status.profile = Profile::Terminal;
    status.detected = true;
    if (environment.shell) {
        status.executable_path = *environment.shell;
        std::string name = std::filesystem::path(*environment.shell).filename().string();
        if (!name.empty())
            status.version = std::move(name);
    }
    status.capability_state = CapabilityState::Native;
    status.capabilities = {"native-shell"};
    status.message = "Terminal already uses the universal native mapping.";
    return status;
}

void set_capabilities(ToolAdapterStatus& status) {
    if (status.supported) {
        status.capability_state = CapabilityState::Optimized;
        status.capabilities = {"native-mapping", "optimized-bindings"};
    } else if (status.detected) {
        status.capability_state = CapabilityState::Fallback;
        status.capabilities = {"native-mapping", "version-sensitive-actions-unavailable"};
    } else {
        status.capability_state = CapabilityState::Native;
        status.capabilities = {"native-mapping"};
    }
}

std::string decide_message(const ToolAdapterStatus& status, const CliDetection& detection,
                           bool config_matches, bool outdated) {
    const bool version_parsed = detection.parsed_version.has_value();
    if (!status.installed) {
        if (!status.detected && detection.timed_out_path)
            return version_timeout_message(*detection.timed_out_path);
        if (!status.detected)
            return std::string(kNotDetected);
        if (!version_parsed)
            return std::string(kVersionUnreadable);
        if (!status.supported)
            return std::string(kTooOld);
        return std::string(status.conflicts.empty() ? kReviewBindings : kResolveConflicts);
    }
    if (!status.supported)
        return std::string(kOutsideTable);
    if (config_matches)
        return std::string(kInstalled);
    return std::string(outdated ? kOutdated : kDrifted);
}

// Detection yields text straight from the tool or the environment; the record
// crosses the bridge as JSON, which needs valid UTF-8.
Json text_or_null(const std::optional<std::string>& text) {
    return text ? Json(decode_utf8_lossy(*text)) : Json(nullptr);
}

Json string_array(const std::vector<std::string>& items) {
    Json array = Json::array();
    for (const std::string& item : items)
        array.push_back(decode_utf8_lossy(item));
    return array;
}

} // namespace

std::string_view to_string(CapabilityState state) {
    switch (state) {
    case CapabilityState::Optimized:
        return "optimized";
    case CapabilityState::Fallback:
        return "fallback";
    case CapabilityState::Native:
        return "native";
    }
    return "native";
}

std::string version_timeout_message(std::string_view executable) {
    return "CLI found at " + std::string(executable) + ", but it did not answer --version within " +
           std::to_string(kVersionDeadline.count() / 1000) +
           " seconds. Native mappings remain available; optimized installation is disabled.";
}

ToolAdapterStatus tool_adapter_status(Profile profile, const std::filesystem::path& home,
                                      const AdapterContext& context) {
    if (!is_tool_profile(profile))
        return terminal_status(context.environment);
    return tool_adapter_status(profile, home, context, detect_cli(profile, home, context));
}

ToolAdapterStatus tool_adapter_status(Profile profile, const std::filesystem::path& home,
                                      const AdapterContext& context,
                                      const CliDetection& detection) {
    if (!is_tool_profile(profile))
        return terminal_status(context.environment);
    ToolAdapterStatus status;
    status.profile = profile;

    status.detected = detection.detected;
    status.supported = detection.supported;
    status.version = detection.version_text;
    status.executable_path = detection.executable_path;
    set_capabilities(status);

    const std::filesystem::path config = *config_path(profile, home, context.environment);
    status.config_path = config.string();
    auto bytes = context.files->read_optional_file(config, read_label::kToolConfig);
    auto plan = bytes ? plan_bindings(profile, bytes->value_or(std::string()))
                      : Result<BindingPlan>(fail(bytes.error()));

    auto manifest = load_manifest(*context.files, profile, home, context.environment);
    status.installed = manifest.has_value();
    // Whether every entry of the adapter is in place, as this version writes
    // it: a file the tool or the user edited elsewhere still matches, and
    // the file an earlier version installed (hash unchanged, keys retired)
    // does not.
    bool config_matches = status.installed && bytes && *bytes && plan && plan->in_place;
    if (status.installed)
        status.backup_path = manifest->backup_path;
    status.mode = status.supported && config_matches ? AdapterMode::Optimized : AdapterMode::Native;
    status.repairable = status.supported && status.installed && !config_matches;

    if (!plan) {
        status.conflicts = {plan.error()};
        status.message = plan.error();
        return status;
    }
    status.preview = std::move(plan->preview);
    status.conflicts = std::move(plan->conflicts);
    status.message = decide_message(status, detection, config_matches, plan->outdated);
    return status;
}

Json to_json(const ToolAdapterStatus& status) {
    Json record = Json::object();
    record["profile"] = to_string(status.profile);
    record["mode"] = to_string(status.mode);
    record["supported"] = status.supported;
    record["detected"] = status.detected;
    record["version"] = text_or_null(status.version);
    record["executablePath"] = text_or_null(status.executable_path);
    record["capabilityState"] = to_string(status.capability_state);
    record["capabilities"] = string_array(status.capabilities);
    record["installed"] = status.installed;
    record["repairable"] = status.repairable;
    record["configPath"] = decode_utf8_lossy(status.config_path);
    record["backupPath"] = text_or_null(status.backup_path);
    record["preview"] = string_array(status.preview);
    record["conflicts"] = string_array(status.conflicts);
    record["message"] = decode_utf8_lossy(status.message);
    return record;
}

} // namespace kestrelon
