#include "core/commands/command_dispatcher.h"

#include "core/adapters/tool_adapters.h"
#include "core/commands/command_arguments.h"
#include "core/engine/key_delivery.h"
#include "core/settings/active_profile_setting.h"
#include "core/settings/settings_registry.h"
#include "core/text/utf8.h"
#include "core/vocabulary.h"
#include "core/window/window_rules.h"

#include <array>
#include <string>

namespace kestrelon {
namespace {

constexpr std::string_view kNoSpeechService = "Dictation is unavailable: no speech service";

struct CommandContext {
    CommandServices& services;
    DirectInput& direct_input;
    const Json& arguments;

    const std::string& string_argument(std::string_view key) const {
        return arguments.find(key)->get_ref<const std::string&>();
    }
};

CommandOutcome ok(Json value) {
    return {CommandOutcome::Kind::Ok, std::move(value)};
}

CommandOutcome failed(std::string_view text) {
    return {CommandOutcome::Kind::Failed, Json(decode_utf8_lossy(text))};
}

CommandOutcome outcome_of(const Status& status) {
    return status ? ok(nullptr) : failed(status.error());
}

// Identifiers are echoed exactly as sent (made printable if they are not
// valid UTF-8).
std::string unknown(std::string_view what, std::string_view id) {
    return std::string(what) + decode_utf8_lossy(id);
}

CommandOutcome get_controller_state(CommandContext& context) {
    return ok(to_json(context.services.engine->read_controller_state()));
}

CommandOutcome get_engine_state(CommandContext& context) {
    return ok(to_json(context.services.engine->read_engine_state()));
}

CommandOutcome set_active_profile(CommandContext& context) {
    const std::string& id = context.string_argument("profileId");
    std::optional<Profile> profile = parse_profile(id);
    if (!profile)
        return failed(unknown("Unknown profile id: ", id));
    EngineState state = context.services.engine->set_active_profile(*profile);
    context.services.log->info("🎮 Active profile set to: " + id);
    // Remembered for the next start; the automatic save writes it. A store
    // that cannot be opened costs only that memory, never the switch.
    if (auto store = context.services.open_settings())
        (*store)->set(std::string(kActiveProfileKey), id);
    else
        context.services.log->error("🎮 The profile will not be remembered: " + store.error());
    return ok(to_json(state));
}

// Persists first: the engine never uses a variant that did not reach the
// disk. A failed save leaves the value in the store's memory.
CommandOutcome set_terminal_variant(CommandContext& context) {
    const std::string& id = context.string_argument("variantId");
    std::optional<TerminalVariant> variant = parse_terminal_variant(id);
    if (!variant)
        return failed(unknown("Unknown terminal variant: ", id));
    auto store = context.services.open_settings();
    if (!store)
        return failed("Could not open Kestrelon settings: " + store.error());
    (*store)->set(std::string(kTerminalVariantKey), id);
    if (Status saved = (*store)->save(); !saved)
        return failed("Could not persist Terminal shell selection: " + saved.error());
    EngineState state = context.services.engine->set_terminal_variant(*variant);
    context.services.log->info("🎮 Terminal variant set to: " + id);
    return ok(to_json(state));
}

CommandOutcome set_engine_enabled(CommandContext& context) {
    const bool enabled = context.arguments.find("enabled")->get<bool>();
    EngineState state = context.services.engine->set_enabled(enabled);
    context.services.log->info(std::string("🎮 Mapping engine enabled: ") +
                               (enabled ? "true" : "false"));
    return ok(to_json(state));
}

// The keys of the profile's adapter that this desktop cannot send; none
// known when no sink opens (the keys then fail as they are sent).
std::vector<std::string> undeliverable_keys(CommandServices& services, Profile profile) {
    if (!services.input_sinks)
        return {};
    auto sink = services.input_sinks();
    if (!sink)
        return {};
    return undeliverable_adapter_keys(profile, **sink);
}

// The engine learns a profile's adapter mode from every status it computes;
// the engine lock is taken only for that assignment. An adapter whose keys
// this desktop cannot send is not used.
Json synced_status(CommandServices& services, ToolAdapterStatus status) {
    if (status.mode == AdapterMode::Optimized)
        limit_to_deliverable_keys(status, undeliverable_keys(services, status.profile));
    services.engine->set_adapter_mode(status.profile, status.mode);
    return to_json(status);
}

CommandOutcome get_tool_adapter_statuses(CommandContext& context) {
    CommandServices& services = context.services;
    auto home = home_dir(services.adapters.environment);
    if (!home)
        return failed(home.error());
    // The three tools answer `--version` at the same time: Gemini alone may
    // take seconds.
    const auto detections = detect_tools(*home, services.adapters);
    Json records = Json::array();
    for (std::size_t index = 0; index < kAllProfiles.size(); ++index) {
        const Profile profile = kAllProfiles[index];
        ToolAdapterStatus status =
            index < detections.size()
                ? tool_adapter_status(profile, *home, services.adapters, detections[index])
                : tool_adapter_status(profile, *home, services.adapters);
        records.push_back(synced_status(services, status));
    }
    return ok(std::move(records));
}

using AdapterOperation = Result<ToolAdapterStatus> (*)(Profile, const AdapterContext&);

CommandOutcome run_adapter_operation(CommandContext& context, AdapterOperation operation) {
    const std::string& id = context.string_argument("profileId");
    std::optional<Profile> profile = parse_profile(id);
    if (!profile)
        return failed(unknown("Unknown profile id: ", id));
    auto status = operation(*profile, context.services.adapters);
    if (!status)
        return failed(status.error());
    return ok(synced_status(context.services, *status));
}

CommandOutcome install_tool_adapter(CommandContext& context) {
    return run_adapter_operation(context, install_adapter);
}

CommandOutcome repair_tool_adapter(CommandContext& context) {
    return run_adapter_operation(context, repair_adapter);
}

CommandOutcome restore_tool_adapter(CommandContext& context) {
    return run_adapter_operation(context, restore_adapter);
}

CommandOutcome synthesize_key(CommandContext& context) {
    const std::vector<std::string> modifiers =
        context.arguments.find("modifiers")->get<std::vector<std::string>>();
    return outcome_of(
        context.direct_input.synthesize_key(context.string_argument("key"), modifiers));
}

CommandOutcome synthesize_mouse_move(CommandContext& context) {
    const auto dx = context.arguments.find("dx")->get<std::int32_t>();
    const auto dy = context.arguments.find("dy")->get<std::int32_t>();
    return outcome_of(context.direct_input.move_mouse(dx, dy));
}

CommandOutcome synthesize_mouse_click(CommandContext& context) {
    return outcome_of(context.direct_input.click_mouse(context.string_argument("button")));
}

CommandOutcome type_text(CommandContext& context) {
    return outcome_of(context.direct_input.type_text(context.string_argument("text")));
}

CommandOutcome start_dictation(CommandContext& context) {
    if (!context.services.dictation)
        return failed(kNoSpeechService);
    return outcome_of(context.services.dictation->start());
}

CommandOutcome get_window_context(CommandContext& context) {
    return ok(to_json(window_context_of(context.services.window_source->foreground_window())));
}

CommandOutcome stop_dictation(CommandContext& context) {
    if (!context.services.dictation)
        return failed(kNoSpeechService);
    return outcome_of(context.services.dictation->stop());
}

CommandOutcome dictation_capability(CommandContext& context) {
    return ok(context.services.dictation && context.services.dictation->capability().available);
}

struct Command {
    std::string_view name;
    std::span<const ArgumentSpec> arguments;
    CommandOutcome (*run)(CommandContext&);
};

using enum ArgumentType;
constexpr ArgumentSpec kProfileId[] = {{"profileId", String}};
constexpr ArgumentSpec kVariantId[] = {{"variantId", String}};
constexpr ArgumentSpec kEnabled[] = {{"enabled", Boolean}};
constexpr ArgumentSpec kKeyAndModifiers[] = {{"key", String}, {"modifiers", StringArray}};
constexpr ArgumentSpec kOffsets[] = {{"dx", Int32}, {"dy", Int32}};
constexpr ArgumentSpec kButton[] = {{"button", String}};
constexpr ArgumentSpec kText[] = {{"text", String}};

// The seventeen commands, in the order the backend declares them.
constexpr std::array kCommands{
    Command{"get_controller_state", {}, get_controller_state},
    Command{"get_engine_state", {}, get_engine_state},
    Command{"set_active_profile", kProfileId, set_active_profile},
    Command{"set_terminal_variant", kVariantId, set_terminal_variant},
    Command{"set_engine_enabled", kEnabled, set_engine_enabled},
    Command{"get_tool_adapter_statuses", {}, get_tool_adapter_statuses},
    Command{"install_tool_adapter", kProfileId, install_tool_adapter},
    Command{"repair_tool_adapter", kProfileId, repair_tool_adapter},
    Command{"restore_tool_adapter", kProfileId, restore_tool_adapter},
    Command{"synthesize_key", kKeyAndModifiers, synthesize_key},
    Command{"synthesize_mouse_move", kOffsets, synthesize_mouse_move},
    Command{"synthesize_mouse_click", kButton, synthesize_mouse_click},
    Command{"type_text", kText, type_text},
    Command{"start_dictation", {}, start_dictation},
    Command{"get_window_context", {}, get_window_context},
    Command{"stop_dictation", {}, stop_dictation},
    Command{"dictation_capability", {}, dictation_capability},
};

static_assert(kCommands.size() == 17);

constexpr auto kCommandNames = [] {
    std::array<std::string_view, kCommands.size()> names{};
    for (std::size_t i = 0; i < kCommands.size(); ++i)
        names[i] = kCommands[i].name;
    return names;
}();

const Command* find_command(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

} // namespace

CommandDispatcher::CommandDispatcher(CommandServices services)
    : services_(std::move(services)), direct_input_(services_.input_sinks, *services_.log,
                                                    services_.clipboards, services_.window_source) {
}

std::span<const std::string_view> CommandDispatcher::command_names() {
    return kCommandNames;
}

CommandOutcome CommandDispatcher::dispatch(std::string_view name, const Json& arguments) {
    const Command* command = find_command(name);
    if (!command)
        return {CommandOutcome::Kind::ShellError,
                Json("command " + decode_utf8_lossy(name) + " not found")};
    if (Status checked = check_arguments(name, command->arguments, arguments); !checked)
        return {CommandOutcome::Kind::ShellError, Json(checked.error())};
    CommandContext context{services_, direct_input_, arguments};
    return command->run(context);
}

} // namespace kestrelon
