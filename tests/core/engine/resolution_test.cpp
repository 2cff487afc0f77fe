#include "core/engine/resolution.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kestrelon {
namespace {

namespace reason = unavailable_reason;

// The expected binding of a cell in the tables' notation; "—A" .. "—F" name
// an unavailable reason.
std::string_view reason_text(char key) {
    switch (key) {
    case 'A':
        return reason::kNoSafeRecovery;
    case 'B':
        return reason::kRequiresEmptyPrompt;
    case 'C':
        return reason::kToolAdapter;
    case 'D':
        return reason::kTerminalAdapter;
    case 'E':
        return reason::kBashPreviousCompletion;
    case 'F':
        return reason::kSelectTerminalShell;
    }
    return "?";
}

struct Expected {
    bool available;
    std::string keys;
    std::string_view reason;
};

Expected expected_from(std::string_view cell) {
    if (cell.starts_with("—"))
        return {false, "", reason_text(cell.back())};
    return {true, std::string(cell == "nothing" ? "" : cell), {}};
}

// The native tables, row by row: claude, gemini, codex.
struct ToolRow {
    SemanticAction action;
    std::string_view claude, gemini, codex;
};

using enum SemanticAction;
const ToolRow kToolRows[] = {
    {LayerShift, "nothing", "nothing", "nothing"},
    {Submit, "Return", "Return", "Return"},
    {Correct, "Backspace", "Backspace", "Backspace"},
    {Interrupt, "Ctrl+c", "Escape", "Ctrl+c"},
    {Advance, "Tab", "Tab", "Tab"},
    {Newline, "Ctrl+j", "Ctrl+j", "Shift+Return"},
    {Dismiss, "Escape", "Escape", "Escape"},
    {SafeRecovery, "—A", "—A", "—A"},
    {PermissionMode, "Shift+Tab", "Shift+Tab", "—C"},
    {CursorUp, "Up", "Up", "Up"},
    {CursorDown, "Down", "Down", "Down"},
    {CursorLeft, "Left", "Left", "Left"},
    {CursorRight, "Right", "Right", "Right"},
    {WordLeft, "Alt+Left", "Alt+Left", "Alt+Left"},
    {WordRight, "Alt+Right", "Alt+Right", "Alt+Right"},
    {LineStart, "Home", "Home", "Home"},
    {LineEnd, "End", "End", "End"},
    {Previous, "Up", "Up", "Up"},
    {Next, "Down", "Down", "Down"},
    {PageUp, "PageUp", "PageUp", "PageUp"},
    {PageDown, "PageDown", "PageDown", "PageDown"},
    {Activity, "Ctrl+t", "Ctrl+t", "—C"},
    {Background, "Ctrl+b", "Ctrl+b", "—C"},
    {Review, "Ctrl+o", "Ctrl+o", "Ctrl+t"},
    {Details, "—C", "F12", "—C"},
    {CommandMenu, "—B", "—B", "—B"},
    {ProfilePicker, "nothing", "nothing", "nothing"},
    {Context, "—B", "—B", "—B"},
    {ShellMode, "—B", "—B", "—B"},
};

// Optimized overrides; "" falls through to the native table.
const ToolRow kOverrideRows[] = {
    {Newline, "Alt+Shift+n", "Alt+Shift+n", "Alt+Shift+n"},
    {PermissionMode, "Alt+Shift+m", "Alt+Shift+m", ""},
    {Activity, "Alt+Shift+t", "Alt+Shift+t", ""},
    {Background, "Alt+Shift+b", "Alt+Shift+b", ""},
    {Review, "Alt+Shift+o", "Alt+Shift+r", "Alt+Shift+r"},
    {Details, "", "Alt+Shift+d", ""},
};

struct TerminalRow {
    SemanticAction action;
    std::string_view zsh, bash, powershell, unknown;
};

const TerminalRow kTerminalRows[] = {
    {LayerShift, "nothing", "nothing", "nothing", "nothing"},
    {Submit, "Return", "Return", "Return", "Return"},
    {Correct, "Backspace", "Backspace", "Backspace", "Backspace"},
    {Interrupt, "Ctrl+c", "Ctrl+c", "Ctrl+c", "Ctrl+c"},
    {Advance, "Tab", "Tab", "Tab", "Tab"},
    {Newline, "Ctrl+v, Ctrl+j", "Ctrl+v, Ctrl+j", "Shift+Return", "—F"},
    {Dismiss, "Escape", "Escape", "Escape", "Escape"},
    {SafeRecovery, "Ctrl+a, Ctrl+k", "Ctrl+a, Ctrl+k", "Home, Shift+End, Backspace", "—F"},
    {PermissionMode, "Shift+Tab", "—E", "Shift+Tab", "—F"},
    {CursorUp, "Up", "Up", "Up", "Up"},
    {Previous, "Up", "Up", "Up", "Up"},
    {CursorDown, "Down", "Down", "Down", "Down"},
    {Next, "Down", "Down", "Down", "Down"},
    {CursorLeft, "Left", "Left", "Left", "Left"},
    {CursorRight, "Right", "Right", "Right", "Right"},
    {WordLeft, "Alt+Left", "Alt+Left", "Ctrl+Left", "—F"},
    {WordRight, "Alt+Right", "Alt+Right", "Ctrl+Right", "—F"},
    {LineStart, "Ctrl+a", "Ctrl+a", "Home", "—F"},
    {LineEnd, "Ctrl+e", "Ctrl+e", "End", "—F"},
    {PageUp, "PageUp", "PageUp", "PageUp", "PageUp"},
    {PageDown, "PageDown", "PageDown", "PageDown", "PageDown"},
    {Activity, "—D", "—D", "—D", "—D"},
    {Background, "—D", "—D", "—D", "—D"},
    {Review, "—D", "—D", "—D", "—D"},
    {Details, "—D", "—D", "—D", "—D"},
    {CommandMenu, "Ctrl+r", "Ctrl+r", "Ctrl+r", "—F"},
    {ProfilePicker, "nothing", "nothing", "nothing", "nothing"},
    {Context, "Ctrl+Shift+v", "Ctrl+Shift+v", "Ctrl+Shift+v", "Ctrl+Shift+v"},
    {ShellMode, "—B", "—B", "—B", "—B"},
};

std::string_view tool_cell(const ToolRow& row, Profile profile) {
    switch (profile) {
    case Profile::Claude:
        return row.claude;
    case Profile::Gemini:
        return row.gemini;
    default:
        return row.codex;
    }
}

std::string_view terminal_cell(const TerminalRow& row, TerminalVariant variant) {
    switch (variant) {
    case TerminalVariant::Zsh:
        return row.zsh;
    case TerminalVariant::Bash:
        return row.bash;
    case TerminalVariant::Powershell:
        return row.powershell;
    default:
        return row.unknown;
    }
}

// What a cell of the tables says for one situation.
Expected expected_for(Profile profile, SemanticAction action, bool optimized,
                      TerminalVariant variant) {
    if (profile == Profile::Terminal) {
        for (const TerminalRow& row : kTerminalRows) {
            if (row.action == action)
                return expected_from(terminal_cell(row, variant));
        }
        ADD_FAILURE() << "no terminal row for " << to_string(action);
        return {};
    }
    if (optimized) {
        for (const ToolRow& row : kOverrideRows) {
            if (row.action == action && !tool_cell(row, profile).empty())
                return expected_from(tool_cell(row, profile));
        }
    }
    for (const ToolRow& row : kToolRows) {
        if (row.action == action)
            return expected_from(tool_cell(row, profile));
    }
    ADD_FAILURE() << "no tool row for " << to_string(action);
    return {};
}

// The rule the reasons follow, written independently of the tables.
std::string_view reason_rule(Profile profile, SemanticAction action, TerminalVariant variant) {
    const bool prompt_action = action == CommandMenu || action == Context || action == ShellMode;
    if (profile != Profile::Terminal) {
        if (action == SafeRecovery)
            return reason::kNoSafeRecovery;
        return prompt_action ? reason::kRequiresEmptyPrompt : reason::kToolAdapter;
    }
    if (variant == TerminalVariant::Unknown) {
        switch (action) {
        case Newline:
        case SafeRecovery:
        case PermissionMode:
        case WordLeft:
        case WordRight:
        case LineStart:
        case LineEnd:
        case CommandMenu:
            return reason::kSelectTerminalShell;
        case Context:
        case ShellMode:
            return reason::kRequiresEmptyPrompt;
        default:
            return reason::kTerminalAdapter;
        }
    }
    if (action == SafeRecovery)
        return reason::kNoSafeRecovery;
    if (variant == TerminalVariant::Bash && action == PermissionMode)
        return reason::kBashPreviousCompletion;
    return prompt_action ? reason::kRequiresEmptyPrompt : reason::kTerminalAdapter;
}

std::string situation(Profile profile, Layer layer, EngineInput input, bool optimized,
                      TerminalVariant variant) {
    return std::string(to_string(profile)) + "/" + std::string(to_string(layer)) + "/" +
           std::string(to_string(input)) + (optimized ? "/optimized/" : "/native/") +
           std::string(to_string(variant));
}

TEST(Resolution, EverySituationMatchesTheTablesAndTheReasonRules) {
    int checked = 0;
    for (Profile profile : kAllProfiles) {
        for (Layer layer : {Layer::Base, Layer::Command}) {
            for (EngineInput input : kAllEngineInputs) {
                for (bool optimized : {false, true}) {
                    for (TerminalVariant variant : kAllTerminalVariants) {
                        SCOPED_TRACE(situation(profile, layer, input, optimized, variant));
                        const ResolvedAction got =
                            resolve(profile, layer, input, optimized, variant);
                        const SemanticAction action = action_for(input, layer);
                        const Expected want = expected_for(profile, action, optimized, variant);
                        EXPECT_EQ(got.action, action);
                        EXPECT_EQ(got.available, want.available);
                        EXPECT_EQ(got.available ? keys_notation(got.binding) : "", want.keys);
                        EXPECT_EQ(got.reason, want.reason);
                        if (!got.available) {
                            EXPECT_EQ(got.reason, reason_rule(profile, action, variant));
                            EXPECT_TRUE(got.binding.sends_nothing());
                        }
                        ++checked;
                    }
                }
            }
        }
    }
    EXPECT_EQ(checked, 4 * 2 * 19 * 2 * 4);
}

TEST(Resolution, VariantMattersOnlyForTerminalAndOptimizedOnlyForTools) {
    for (SemanticAction action : {Newline, PermissionMode, WordLeft, Review, Details}) {
        for (Profile profile : {Profile::Claude, Profile::Gemini, Profile::Codex}) {
            for (bool optimized : {false, true}) {
                const ResolvedAction reference =
                    resolve_action(profile, action, optimized, TerminalVariant::Unknown);
                for (TerminalVariant variant : kAllTerminalVariants) {
                    const ResolvedAction got = resolve_action(profile, action, optimized, variant);
                    EXPECT_EQ(keys_notation(got.binding), keys_notation(reference.binding));
                    EXPECT_EQ(got.reason, reference.reason);
                }
            }
        }
        for (TerminalVariant variant : kAllTerminalVariants) {
            const ResolvedAction native = resolve_action(Profile::Terminal, action, false, variant);
            const ResolvedAction optimized =
                resolve_action(Profile::Terminal, action, true, variant);
            EXPECT_EQ(keys_notation(native.binding), keys_notation(optimized.binding));
            EXPECT_EQ(native.reason, optimized.reason);
        }
    }
}

TEST(Resolution, NamedSituations) {
    struct Case {
        const char* desc;
        Profile profile;
        Layer layer;
        EngineInput input;
        bool optimized;
        TerminalVariant variant;
        SemanticAction want_action;
        std::string want_keys; // "" with a reason: unavailable
        std::string_view want_reason;
    };
    using P = Profile;
    using L = Layer;
    using I = EngineInput;
    using V = TerminalVariant;
    const Case cases[] = {
        {"gemini interrupts with Escape",
         P::Gemini,
         L::Base,
         I::West,
         false,
         V::Unknown,
         Interrupt,
         "Escape",
         {}},
        {"terminal newline needs a shell", P::Terminal, L::Command, I::South, false, V::Unknown,
         Newline, "", reason::kSelectTerminalShell},
        {"bash newline is two chords",
         P::Terminal,
         L::Command,
         I::South,
         false,
         V::Bash,
         Newline,
         "Ctrl+v, Ctrl+j",
         {}},
        {"bash has no previous completion", P::Terminal, L::Command, I::North, false, V::Bash,
         PermissionMode, "", reason::kBashPreviousCompletion},
        {"zsh previous completion",
         P::Terminal,
         L::Command,
         I::North,
         false,
         V::Zsh,
         PermissionMode,
         "Shift+Tab",
         {}},
        {"codex optimized newline",
         P::Codex,
         L::Command,
         I::South,
         true,
         V::Unknown,
         Newline,
         "Alt+Shift+n",
         {}},
        {"codex optimized review",
         P::Codex,
         L::Base,
         I::RightStick,
         true,
         V::Unknown,
         Review,
         "Alt+Shift+r",
         {}},
        {"codex optimized permission mode", P::Codex, L::Command, I::North, true, V::Unknown,
         PermissionMode, "", reason::kToolAdapter},
        {"claude optimized details", P::Claude, L::Command, I::RightStick, true, V::Unknown,
         Details, "", reason::kToolAdapter},
        {"claude optimized newline",
         P::Claude,
         L::Command,
         I::South,
         true,
         V::Unknown,
         Newline,
         "Alt+Shift+n",
         {}},
        {"command menu needs an empty prompt", P::Codex, L::Base, I::Start, false, V::Unknown,
         CommandMenu, "", reason::kRequiresEmptyPrompt},
        {"profile picker on terminal",
         P::Terminal,
         L::Command,
         I::Start,
         false,
         V::Unknown,
         ProfilePicker,
         "",
         {}},
        {"powershell recovery",
         P::Terminal,
         L::Command,
         I::West,
         false,
         V::Powershell,
         SafeRecovery,
         "Home, Shift+End, Backspace",
         {}},
        {"left stick pages in both layers",
         P::Claude,
         L::Command,
         I::LeftStickUp,
         false,
         V::Unknown,
         PageUp,
         "PageUp",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        const ResolvedAction got = resolve(c.profile, c.layer, c.input, c.optimized, c.variant);
        EXPECT_EQ(got.action, c.want_action);
        EXPECT_EQ(got.available, c.want_reason.empty());
        EXPECT_EQ(keys_notation(got.binding), c.want_keys);
        EXPECT_EQ(got.reason, c.want_reason);
    }
}

TEST(Resolution, ChordsCarryModifiersInOrder) {
    const ResolvedAction newline = resolve(Profile::Claude, Layer::Command, EngineInput::South,
                                           true, TerminalVariant::Unknown);
    ASSERT_TRUE(newline.binding.is_chord());
    const KeyChord chord = newline.binding.chords()[0];
    ASSERT_EQ(chord.modifiers().size(), 2u);
    EXPECT_EQ(chord.modifiers()[0], Modifier::Alt);
    EXPECT_EQ(chord.modifiers()[1], Modifier::Shift);
    EXPECT_EQ(chord.key(), Key::character_key(U'n'));

    const ResolvedAction picker = resolve(Profile::Claude, Layer::Command, EngineInput::Start,
                                          false, TerminalVariant::Unknown);
    EXPECT_TRUE(picker.available);
    EXPECT_TRUE(picker.binding.sends_nothing());

    const ResolvedAction recovery = resolve(Profile::Terminal, Layer::Command, EngineInput::West,
                                            false, TerminalVariant::Powershell);
    EXPECT_TRUE(recovery.binding.is_sequence());
    EXPECT_EQ(recovery.binding.chords().size(), 3u);
}

} // namespace
} // namespace kestrelon
