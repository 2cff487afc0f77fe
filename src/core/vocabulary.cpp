#include "core/vocabulary.h"

#include "core/engine/controller_inputs.h"

#include <algorithm>
#include <span>

namespace kestrelon {
namespace {

constexpr std::array<std::string_view, 4> kProfileIds{"claude", "gemini", "codex", "terminal"};
constexpr std::array<std::string_view, 4> kVariantIds{"unknown", "zsh", "bash", "powershell"};
constexpr std::array<std::string_view, 2> kAdapterModeIds{"native", "optimized"};
constexpr std::array<std::string_view, 2> kLayerIds{"base", "command"};

constexpr std::array<std::string_view, kSemanticActionCount> kActionNames{
    "layer_shift",  "submit",        "correct",         "interrupt",  "advance",     "newline",
    "dismiss",      "safe_recovery", "permission_mode", "cursor_up",  "cursor_down", "cursor_left",
    "cursor_right", "word_left",     "word_right",      "line_start", "line_end",    "previous",
    "next",         "page_up",       "page_down",       "activity",   "background",  "review",
    "details",      "command_menu",  "profile_picker",  "context",    "shell_mode",
};

struct LayerPair {
    SemanticAction base;
    SemanticAction command;
};

using enum SemanticAction;
constexpr std::array<LayerPair, kEngineInputCount> kDefaultBindings{{
    {Submit, Newline},            // south
    {Correct, Dismiss},           // east
    {Advance, PermissionMode},    // north
    {Interrupt, SafeRecovery},    // west (base: after a 350 ms hold)
    {Previous, PageUp},           // left_shoulder
    {Next, PageDown},             // right_shoulder
    {LayerShift, LayerShift},     // left_trigger selects the layer
    {Activity, Background},       // left_stick
    {Review, Details},            // right_stick
    {CommandMenu, ProfilePicker}, // start
    {Context, ShellMode},         // select
    {CursorUp, LineStart},        // dpad_up
    {CursorDown, LineEnd},        // dpad_down
    {CursorLeft, WordLeft},       // dpad_left
    {CursorRight, WordRight},     // dpad_right
    {PageUp, PageUp},             // left_stick_up
    {PageDown, PageDown},         // left_stick_down
    {LineStart, LineStart},       // left_stick_left
    {LineEnd, LineEnd},           // left_stick_right
}};

template <typename Enum, std::size_t N>
std::optional<Enum> parse_exact(const std::array<std::string_view, N>& names,
                                std::string_view text) {
    auto found = std::find(names.begin(), names.end(), text);
    if (found == names.end())
        return std::nullopt;
    return static_cast<Enum>(found - names.begin());
}

// The controller's names are its table's (core/engine/controller_inputs.h).
template <typename Row, typename Enum>
std::optional<Enum> parse_row(std::span<const Row> rows, std::string_view text, Enum Row::*key) {
    for (const auto& row : rows) {
        if (row.wire_name == text)
            return row.*key;
    }
    return std::nullopt;
}

template <typename Enum, std::size_t N>
std::string_view name_of(const std::array<std::string_view, N>& names, Enum value) {
    return names[static_cast<std::size_t>(value)];
}

} // namespace

std::string_view to_string(Profile profile) {
    return name_of(kProfileIds, profile);
}
std::string_view to_string(TerminalVariant variant) {
    return name_of(kVariantIds, variant);
}
std::string_view to_string(AdapterMode mode) {
    return name_of(kAdapterModeIds, mode);
}
std::string_view to_string(Layer layer) {
    return name_of(kLayerIds, layer);
}
std::string_view to_string(ControllerButton button) {
    return controller_button_info(button).wire_name;
}
std::string_view to_string(ControllerAxis axis) {
    return controller_axis_info(axis).wire_name;
}
std::string_view to_string(EngineInput input) {
    return engine_input_name(input);
}
std::string_view to_string(SemanticAction action) {
    return name_of(kActionNames, action);
}

std::optional<Profile> parse_profile(std::string_view id) {
    return parse_exact<Profile>(kProfileIds, id);
}
std::optional<TerminalVariant> parse_terminal_variant(std::string_view id) {
    return parse_exact<TerminalVariant>(kVariantIds, id);
}
std::optional<ControllerButton> parse_controller_button(std::string_view name) {
    return parse_row(controller_buttons(), name, &ControllerButtonInfo::button);
}
std::optional<ControllerAxis> parse_controller_axis(std::string_view name) {
    return parse_row(controller_axes(), name, &ControllerAxisInfo::axis);
}
std::optional<EngineInput> parse_engine_input(std::string_view name) {
    for (EngineInput input : kAllEngineInputs) {
        if (engine_input_name(input) == name)
            return input;
    }
    return std::nullopt;
}
std::optional<SemanticAction> parse_semantic_action(std::string_view name) {
    return parse_exact<SemanticAction>(kActionNames, name);
}

SemanticAction action_for(EngineInput input, Layer layer) {
    const LayerPair& pair = kDefaultBindings[index_of(input)];
    return layer == Layer::Base ? pair.base : pair.command;
}

} // namespace kestrelon
