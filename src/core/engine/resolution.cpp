#include "core/engine/resolution.h"

#include <array>
#include <cstddef>

namespace kestrelon {
namespace {

// One cell of a binding table: up to three chords, or a reason.
struct Cell {
    std::array<KeyChord, 3> chords{};
    std::size_t count = 0;
    std::string_view reason{}; // non-empty: unavailable
    bool filled = false;       // override tables leave most cells empty
};

constexpr KeyChord key(NamedKey named) {
    return KeyChord(Key::named(named));
}
constexpr KeyChord ctrl(char32_t c) {
    return KeyChord({Modifier::Control}, Key::character_key(c));
}
constexpr KeyChord ctrl(NamedKey named) {
    return KeyChord({Modifier::Control}, Key::named(named));
}
constexpr KeyChord alt(NamedKey named) {
    return KeyChord({Modifier::Alt}, Key::named(named));
}
constexpr KeyChord shift(NamedKey named) {
    return KeyChord({Modifier::Shift}, Key::named(named));
}
constexpr KeyChord alt_shift(char32_t c) {
    return KeyChord({Modifier::Alt, Modifier::Shift}, Key::character_key(c));
}
constexpr KeyChord ctrl_shift(char32_t c) {
    return KeyChord({Modifier::Control, Modifier::Shift}, Key::character_key(c));
}

constexpr Cell send(KeyChord a) {
    return Cell{{a, {}, {}}, 1, {}, true};
}
constexpr Cell send(KeyChord a, KeyChord b) {
    return Cell{{a, b, {}}, 2, {}, true};
}
constexpr Cell send(KeyChord a, KeyChord b, KeyChord c) {
    return Cell{{a, b, c}, 3, {}, true};
}
constexpr Cell nothing() {
    return Cell{{}, 0, {}, true};
}
constexpr Cell absent() {
    return Cell{};
}
constexpr Cell unavailable(std::string_view reason) {
    return Cell{{}, 0, reason, true};
}

namespace reason = unavailable_reason;
constexpr Cell kA = unavailable(reason::kNoSafeRecovery);
constexpr Cell kB = unavailable(reason::kRequiresEmptyPrompt);
constexpr Cell kC = unavailable(reason::kToolAdapter);
constexpr Cell kD = unavailable(reason::kTerminalAdapter);
constexpr Cell kE = unavailable(reason::kBashPreviousCompletion);
constexpr Cell kF = unavailable(reason::kSelectTerminalShell);

using NamedKey::Backspace;
using NamedKey::Down;
using NamedKey::End;
using NamedKey::Escape;
using NamedKey::F12;
using NamedKey::Home;
using NamedKey::Left;
using NamedKey::Return;
using NamedKey::Right;
using NamedKey::Tab;
using NamedKey::Up;
using enum SemanticAction;

template <std::size_t Columns> struct Row {
    SemanticAction action;
    std::array<Cell, Columns> cells;
};

// Turns rows listed in any order into columns indexed by action, checking
// at compile time that no action is listed twice.
template <std::size_t Columns, std::size_t N>
constexpr std::array<std::array<Cell, kSemanticActionCount>, Columns>
by_action(const std::array<Row<Columns>, N>& rows) {
    std::array<std::array<Cell, kSemanticActionCount>, Columns> columns{};
    std::array<bool, kSemanticActionCount> seen{};
    for (const Row<Columns>& row : rows) {
        const auto index = static_cast<std::size_t>(row.action);
        if (seen[index])
            throw "action listed twice";
        seen[index] = true;
        for (std::size_t column = 0; column < Columns; ++column)
            columns[column][index] = row.cells[column];
    }
    return columns;
}

template <std::size_t Columns>
constexpr bool
every_cell_filled(const std::array<std::array<Cell, kSemanticActionCount>, Columns>& t) {
    for (const auto& column : t) {
        for (const Cell& cell : column) {
            if (!cell.filled)
                return false;
        }
    }
    return true;
}

// Columns: claude, gemini, codex.
constexpr auto kOptimizedOverrides = by_action(std::array<Row<3>, 6>{{
    {Newline, {send(alt_shift('n')), send(alt_shift('n')), send(alt_shift('n'))}},
    {PermissionMode, {send(alt_shift('m')), send(alt_shift('m')), absent()}},
    {Activity, {send(alt_shift('t')), send(alt_shift('t')), absent()}},
    {Background, {send(alt_shift('b')), send(alt_shift('b')), absent()}},
    {Review, {send(alt_shift('o')), send(alt_shift('r')), send(alt_shift('r'))}},
    {Details, {absent(), send(alt_shift('d')), absent()}},
}});

// Columns: claude, gemini, codex.
constexpr auto kToolNative = by_action(std::array<Row<3>, kSemanticActionCount>{{
    {LayerShift, {nothing(), nothing(), nothing()}},
    {Submit, {send(key(Return)), send(key(Return)), send(key(Return))}},
    {Correct, {send(key(Backspace)), send(key(Backspace)), send(key(Backspace))}},
    {Interrupt, {send(ctrl('c')), send(key(Escape)), send(ctrl('c'))}},
    {Advance, {send(key(Tab)), send(key(Tab)), send(key(Tab))}},
    {Newline, {send(ctrl('j')), send(ctrl('j')), send(shift(Return))}},
    {Dismiss, {send(key(Escape)), send(key(Escape)), send(key(Escape))}},
    {SafeRecovery, {kA, kA, kA}},
    {PermissionMode, {send(shift(Tab)), send(shift(Tab)), kC}},
    {CursorUp, {send(key(Up)), send(key(Up)), send(key(Up))}},
    {CursorDown, {send(key(Down)), send(key(Down)), send(key(Down))}},
    {CursorLeft, {send(key(Left)), send(key(Left)), send(key(Left))}},
    {CursorRight, {send(key(Right)), send(key(Right)), send(key(Right))}},
    {WordLeft, {send(alt(Left)), send(alt(Left)), send(alt(Left))}},
    {WordRight, {send(alt(Right)), send(alt(Right)), send(alt(Right))}},
    {LineStart, {send(key(Home)), send(key(Home)), send(key(Home))}},
    {LineEnd, {send(key(End)), send(key(End)), send(key(End))}},
    {Previous, {send(key(Up)), send(key(Up)), send(key(Up))}},
    {Next, {send(key(Down)), send(key(Down)), send(key(Down))}},
    {PageUp,
     {send(key(NamedKey::PageUp)), send(key(NamedKey::PageUp)), send(key(NamedKey::PageUp))}},
    {PageDown,
     {send(key(NamedKey::PageDown)), send(key(NamedKey::PageDown)), send(key(NamedKey::PageDown))}},
    {Activity, {send(ctrl('t')), send(ctrl('t')), kC}},
    {Background, {send(ctrl('b')), send(ctrl('b')), kC}},
    {Review, {send(ctrl('o')), send(ctrl('o')), send(ctrl('t'))}},
    {Details, {kC, send(key(F12)), kC}},
    {CommandMenu, {kB, kB, kB}},
    {ProfilePicker, {nothing(), nothing(), nothing()}},
    {Context, {kB, kB, kB}},
    {ShellMode, {kB, kB, kB}},
}});

// Columns in TerminalVariant order: unknown, zsh, bash, powershell.
constexpr auto kTerminalNative = by_action(std::array<Row<4>, kSemanticActionCount>{{
    {LayerShift, {nothing(), nothing(), nothing(), nothing()}},
    {Submit, {send(key(Return)), send(key(Return)), send(key(Return)), send(key(Return))}},
    {Correct,
     {send(key(Backspace)), send(key(Backspace)), send(key(Backspace)), send(key(Backspace))}},
    {Interrupt, {send(ctrl('c')), send(ctrl('c')), send(ctrl('c')), send(ctrl('c'))}},
    {Advance, {send(key(Tab)), send(key(Tab)), send(key(Tab)), send(key(Tab))}},
    {Newline, {kF, send(ctrl('v'), ctrl('j')), send(ctrl('v'), ctrl('j')), send(shift(Return))}},
    {Dismiss, {send(key(Escape)), send(key(Escape)), send(key(Escape)), send(key(Escape))}},
    {SafeRecovery,
     {kF, send(ctrl('a'), ctrl('k')), send(ctrl('a'), ctrl('k')),
      send(key(Home), shift(End), key(Backspace))}},
    {PermissionMode, {kF, send(shift(Tab)), kE, send(shift(Tab))}},
    {CursorUp, {send(key(Up)), send(key(Up)), send(key(Up)), send(key(Up))}},
    {CursorDown, {send(key(Down)), send(key(Down)), send(key(Down)), send(key(Down))}},
    {CursorLeft, {send(key(Left)), send(key(Left)), send(key(Left)), send(key(Left))}},
    {CursorRight, {send(key(Right)), send(key(Right)), send(key(Right)), send(key(Right))}},
    {WordLeft, {kF, send(alt(Left)), send(alt(Left)), send(ctrl(Left))}},
    {WordRight, {kF, send(alt(Right)), send(alt(Right)), send(ctrl(Right))}},
    {LineStart, {kF, send(ctrl('a')), send(ctrl('a')), send(key(Home))}},
    {LineEnd, {kF, send(ctrl('e')), send(ctrl('e')), send(key(End))}},
    {Previous, {send(key(Up)), send(key(Up)), send(key(Up)), send(key(Up))}},
    {Next, {send(key(Down)), send(key(Down)), send(key(Down)), send(key(Down))}},
    {PageUp,
     {send(key(NamedKey::PageUp)), send(key(NamedKey::PageUp)), send(key(NamedKey::PageUp)),
      send(key(NamedKey::PageUp))}},
    {PageDown,
     {send(key(NamedKey::PageDown)), send(key(NamedKey::PageDown)), send(key(NamedKey::PageDown)),
      send(key(NamedKey::PageDown))}},
    {Activity, {kD, kD, kD, kD}},
    {Background, {kD, kD, kD, kD}},
    {Review, {kD, kD, kD, kD}},
    {Details, {kD, kD, kD, kD}},
    {CommandMenu, {kF, send(ctrl('r')), send(ctrl('r')), send(ctrl('r'))}},
    {ProfilePicker, {nothing(), nothing(), nothing(), nothing()}},
    {Context,
     {send(ctrl_shift('v')), send(ctrl_shift('v')), send(ctrl_shift('v')), send(ctrl_shift('v'))}},
    {ShellMode, {kB, kB, kB, kB}},
}});

static_assert(every_cell_filled(kToolNative));
static_assert(every_cell_filled(kTerminalNative));

ResolvedAction resolved_from(SemanticAction action, const Cell& cell) {
    if (!cell.reason.empty())
        return ResolvedAction{action, false, KeyBinding{}, cell.reason};
    return ResolvedAction{action, true, KeyBinding({cell.chords.data(), cell.count}), {}};
}

} // namespace

ResolvedAction resolve_action(Profile profile, SemanticAction action, bool optimized,
                              TerminalVariant variant) {
    const auto action_index = static_cast<std::size_t>(action);
    if (profile == Profile::Terminal) {
        const auto column = static_cast<std::size_t>(variant);
        return resolved_from(action, kTerminalNative[column][action_index]);
    }
    const auto column = static_cast<std::size_t>(profile);
    if (optimized) {
        const Cell& cell = kOptimizedOverrides[column][action_index];
        if (cell.filled)
            return resolved_from(action, cell);
    }
    return resolved_from(action, kToolNative[column][action_index]);
}

ResolvedAction resolve(Profile profile, Layer layer, EngineInput input, bool optimized,
                       TerminalVariant variant) {
    return resolve_action(profile, action_for(input, layer), optimized, variant);
}

} // namespace kestrelon
