#pragma once

// The identifiers the whole system shares: profiles, terminal variants,
// adapter modes, layers, controller buttons and axes, the 19 engine inputs,
// the 29 semantic actions and the fixed two-layer binding between them.
// Ids are lower-case and compared exactly: parse_profile("Claude") fails.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrelon {

enum class Profile : std::uint8_t { Claude, Gemini, Codex, Terminal };
inline constexpr std::array kAllProfiles{Profile::Claude, Profile::Gemini, Profile::Codex,
                                         Profile::Terminal};

enum class TerminalVariant : std::uint8_t { Unknown, Zsh, Bash, Powershell };
inline constexpr std::array kAllTerminalVariants{TerminalVariant::Unknown, TerminalVariant::Zsh,
                                                 TerminalVariant::Bash,
                                                 TerminalVariant::Powershell};

enum class AdapterMode : std::uint8_t { Native, Optimized };

enum class Layer : std::uint8_t { Base, Command };

// Keys of the `buttons` object of the controller-state record.
enum class ControllerButton : std::uint8_t {
    South,
    East,
    North,
    West,
    LeftShoulder,
    RightShoulder,
    LeftStick,
    RightStick,
    Select,
    Start,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};
inline constexpr std::size_t kControllerButtonCount = 14;

// Keys of the `axes` object of the controller-state record.
enum class ControllerAxis : std::uint8_t {
    LeftX,
    LeftY,
    RightX,
    RightY,
    LeftTrigger,
    RightTrigger
};
inline constexpr std::size_t kControllerAxisCount = 6;

// The 19 digital inputs the engine derives from the controller, in the order
// the engine visits them every tick.
enum class EngineInput : std::uint8_t {
    South,
    East,
    North,
    West,
    LeftShoulder,
    RightShoulder,
    LeftTrigger,
    LeftStick,
    RightStick,
    Start,
    Select,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    LeftStickUp,
    LeftStickDown,
    LeftStickLeft,
    LeftStickRight,
};
inline constexpr std::size_t kEngineInputCount = 19;
inline constexpr EngineInput kLayerShiftInput = EngineInput::LeftTrigger;

enum class SemanticAction : std::uint8_t {
    LayerShift,
    Submit,
    Correct,
    Interrupt,
    Advance,
    Newline,
    Dismiss,
    SafeRecovery,
    PermissionMode,
    CursorUp,
    CursorDown,
    CursorLeft,
    CursorRight,
    WordLeft,
    WordRight,
    LineStart,
    LineEnd,
    Previous,
    Next,
    PageUp,
    PageDown,
    Activity,
    Background,
    Review,
    Details,
    CommandMenu,
    ProfilePicker,
    Context,
    ShellMode,
};
inline constexpr std::size_t kSemanticActionCount = 29;

std::string_view to_string(Profile profile);
std::string_view to_string(TerminalVariant variant);
std::string_view to_string(AdapterMode mode);
std::string_view to_string(Layer layer);
std::string_view to_string(ControllerButton button);
std::string_view to_string(ControllerAxis axis);
std::string_view to_string(EngineInput input);
std::string_view to_string(SemanticAction action);

// Exact, case-sensitive parsing; anything but the listed ids is nullopt.
std::optional<Profile> parse_profile(std::string_view id);
std::optional<TerminalVariant> parse_terminal_variant(std::string_view id);
std::optional<ControllerButton> parse_controller_button(std::string_view name);
std::optional<ControllerAxis> parse_controller_axis(std::string_view name);
std::optional<EngineInput> parse_engine_input(std::string_view name);
std::optional<SemanticAction> parse_semantic_action(std::string_view name);

// claude, gemini and codex: the profiles that can have a tool adapter.
constexpr bool is_tool_profile(Profile profile) {
    return profile != Profile::Terminal;
}

constexpr std::size_t index_of(EngineInput input) {
    return static_cast<std::size_t>(input);
}

// The d-pad and left-stick directions (inputs 11 to 18) auto-repeat while held.
constexpr bool auto_repeats(EngineInput input) {
    return index_of(input) >= 11;
}

// The fixed default binding: the action an input fires in a layer. The
// layer-shift input yields `layer_shift` in both layers and never fires.
SemanticAction action_for(EngineInput input, Layer layer);

inline constexpr std::array kAllEngineInputs = [] {
    std::array<EngineInput, kEngineInputCount> inputs{};
    for (std::size_t i = 0; i < kEngineInputCount; ++i)
        inputs[i] = static_cast<EngineInput>(i);
    return inputs;
}();

} // namespace kestrelon
