#pragma once

// Resolution: controller input and layer give a semantic action; the profile,
// its adapter mode and the terminal variant give the keys it sends, or the
// reason it is unavailable. A pure table lookup; the engine calls it for
// every input on every active tick.
//     resolve(Profile::Claude, Layer::Command, EngineInput::South, true, {})
//         -> newline, available, Alt+Shift+n

#include "core/engine/key_binding.h"
#include "core/vocabulary.h"

#include <string_view>

namespace kestrelon {

namespace unavailable_reason {
inline constexpr std::string_view kNoSafeRecovery = "No safe direct recovery binding";
inline constexpr std::string_view kRequiresEmptyPrompt = "Requires an empty prompt";
inline constexpr std::string_view kToolAdapter = "Not supported by this tool adapter";
inline constexpr std::string_view kTerminalAdapter = "Not supported by this terminal adapter";
inline constexpr std::string_view kBashPreviousCompletion =
    "Bash/readline has no verified default previous-completion binding";
inline constexpr std::string_view kSelectTerminalShell =
    "Select a Terminal shell in Settings first";
} // namespace unavailable_reason

struct ResolvedAction {
    SemanticAction action = SemanticAction::LayerShift;
    bool available = false;
    KeyBinding binding;      // meaningful when available; views a static table
    std::string_view reason; // one of unavailable_reason when not available
};

// `optimized` is the profile's adapter-mode flag (ignored for `terminal`);
// `variant` matters only for `terminal`.
ResolvedAction resolve(Profile profile, Layer layer, EngineInput input, bool optimized,
                       TerminalVariant variant);

// The same, starting from the action instead of the input.
ResolvedAction resolve_action(Profile profile, SemanticAction action, bool optimized,
                              TerminalVariant variant);

} // namespace kestrelon
