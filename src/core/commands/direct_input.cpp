#include "core/commands/direct_input.h"

#include "core/input/clipboard_paste.h"
#include "core/input/key.h"
#include "core/input/synthesiser.h"
#include "core/input/text_runs.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "core/window/window_rules.h"

#include <algorithm>
#include <array>
#include <optional>

namespace kestrelon {
namespace {

template <typename Value> struct Name {
    std::string_view name;
    Value value;
};

constexpr std::array kKeyNames{
    Name<NamedKey>{"enter", NamedKey::Return},
    Name<NamedKey>{"return", NamedKey::Return},
    Name<NamedKey>{"escape", NamedKey::Escape},
    Name<NamedKey>{"esc", NamedKey::Escape},
    Name<NamedKey>{"tab", NamedKey::Tab},
    Name<NamedKey>{"space", NamedKey::Space},
    Name<NamedKey>{"spacebar", NamedKey::Space},
    Name<NamedKey>{"backspace", NamedKey::Backspace},
    Name<NamedKey>{"delete", NamedKey::Delete},
    Name<NamedKey>{"del", NamedKey::Delete},
    Name<NamedKey>{"up", NamedKey::Up},
    Name<NamedKey>{"arrowup", NamedKey::Up},
    Name<NamedKey>{"uparrow", NamedKey::Up},
    Name<NamedKey>{"down", NamedKey::Down},
    Name<NamedKey>{"arrowdown", NamedKey::Down},
    Name<NamedKey>{"downarrow", NamedKey::Down},
    Name<NamedKey>{"left", NamedKey::Left},
    Name<NamedKey>{"arrowleft", NamedKey::Left},
    Name<NamedKey>{"leftarrow", NamedKey::Left},
    Name<NamedKey>{"right", NamedKey::Right},
    Name<NamedKey>{"arrowright", NamedKey::Right},
    Name<NamedKey>{"rightarrow", NamedKey::Right},
    Name<NamedKey>{"home", NamedKey::Home},
    Name<NamedKey>{"end", NamedKey::End},
    Name<NamedKey>{"pageup", NamedKey::PageUp},
    Name<NamedKey>{"pagedown", NamedKey::PageDown},
};

constexpr std::array kModifierNames{
    Name<Modifier>{"shift", Modifier::Shift},     Name<Modifier>{"ctrl", Modifier::Control},
    Name<Modifier>{"control", Modifier::Control}, Name<Modifier>{"alt", Modifier::Alt},
    Name<Modifier>{"option", Modifier::Alt},      Name<Modifier>{"meta", Modifier::Meta},
    Name<Modifier>{"super", Modifier::Meta},      Name<Modifier>{"win", Modifier::Meta},
    Name<Modifier>{"cmd", Modifier::Meta},        Name<Modifier>{"command", Modifier::Meta},
};

constexpr std::array kMouseButtonNames{
    Name<MouseButton>{"left", MouseButton::Left},
    Name<MouseButton>{"middle", MouseButton::Middle},
    Name<MouseButton>{"right", MouseButton::Right},
};

constexpr std::size_t kLoggedCharacters = 50;

// Names are trimmed and lower-cased before they are matched.
std::string normalised(std::string_view name) {
    return to_lower(trim_white_space(decode_utf8_lossy(name)));
}

template <typename Value, std::size_t N>
std::optional<Value> look_up(const std::array<Name<Value>, N>& table, std::string_view name) {
    for (const Name<Value>& entry : table) {
        if (entry.name == name)
            return entry.value;
    }
    return std::nullopt;
}

std::optional<Key> key_named(std::string_view name) {
    if (auto named = look_up(kKeyNames, name))
        return Key::named(*named);
    const std::u32string characters = to_code_points(name);
    if (characters.size() == 1)
        return Key::character_key(characters.front());
    return std::nullopt;
}

Result<std::vector<Modifier>> modifiers_named(const std::vector<std::string>& names) {
    std::vector<Modifier> modifiers;
    for (const std::string& name : names) {
        const std::string wanted = normalised(name);
        std::optional<Modifier> modifier = look_up(kModifierNames, wanted);
        if (!modifier)
            return fail("Unknown modifier: " + wanted);
        modifiers.push_back(*modifier);
    }
    return modifiers;
}

} // namespace

DirectInput::DirectInput(InputSinkFactory make_sink, LogSink& log, ClipboardFactory clipboards,
                         std::shared_ptr<WindowContextSource> windows)
    : make_sink_(std::move(make_sink)), log_(log), clipboards_(std::move(clipboards)),
      windows_(std::move(windows)) {}

Status DirectInput::synthesize_key(std::string_view key,
                                   const std::vector<std::string>& modifier_names) {
    const std::optional<Key> target = key_named(normalised(key));
    if (!target)
        return fail("Unknown key: " + decode_utf8_lossy(key));
    const std::vector<Modifier> modifiers = TRY(modifiers_named(modifier_names));

    auto synthesiser =
        TRY(with_context(Synthesiser::create(make_sink_), "Failed to synthesize key"));
    // On failure the synthesiser, going out of scope, releases what it holds.
    for (Modifier modifier : modifiers)
        TRY(with_context(synthesiser.press(key_of(modifier)), "Failed to press modifier"));
    Status clicked = synthesiser.click(*target);
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        (void)synthesiser.release(key_of(*modifier));
    return with_context(std::move(clicked), "Failed to synthesize key");
}

Status DirectInput::move_mouse(std::int32_t dx, std::int32_t dy) {
    auto synthesiser = TRY(with_context(Synthesiser::create(make_sink_), "Failed to move mouse"));
    return with_context(synthesiser.move_mouse(dx, dy), "Failed to move mouse");
}

Status DirectInput::click_mouse(std::string_view button_name) {
    const std::string wanted = normalised(button_name);
    const std::optional<MouseButton> button = look_up(kMouseButtonNames, wanted);
    if (!button)
        return fail("Unknown mouse button: " + wanted);
    auto synthesiser =
        TRY(with_context(Synthesiser::create(make_sink_), "Failed to click mouse button"));
    return with_context(synthesiser.click_mouse(*button), "Failed to click mouse button");
}

Status DirectInput::type_text(std::string_view text) {
    const std::string printable = decode_utf8_lossy(text);
    log_.info("📝 Typing text: " + std::string(first_code_points(printable, kLoggedCharacters)) +
              "...");
    if (text.find('\0') != std::string_view::npos)
        return fail("Failed to type text: the text contained a null byte");
    TRY(with_context(deliver_text(text), "Failed to type text"));
    log_.info("📝 Text typed successfully");
    return {};
}

// Typed runs as keys, the others pasted; the clipboard is opened before
// anything is typed, so text that cannot be pasted types nothing at all.
Status DirectInput::deliver_text(std::string_view text) {
    TRY(with_context(check_utf8(text), "the text is not valid UTF-8"));
    auto synthesiser = TRY(Synthesiser::create(make_sink_));
    const std::vector<TextRun> runs =
        split_text_runs(text, [&](char32_t c) { return synthesiser.can_type(c); });
    const auto first_pasted = std::ranges::find_if(runs, &TextRun::pasted);
    std::unique_ptr<Clipboard> clipboard;
    if (first_pasted != runs.end()) {
        const std::string outside =
            "\"" + first_pasted->text + "\" has no key on this keyboard layout";
        if (!clipboards_)
            return fail(outside + " and this desktop offers no clipboard to paste it");
        clipboard = TRY(with_context(clipboards_(), outside + " and the clipboard is unavailable"));
    }
    const PasteKeys keys =
        paste_keys_of(window_context_of(windows_ ? windows_->foreground_window() : std::nullopt));
    return type_and_paste(synthesiser, clipboard.get(), runs, keys);
}

} // namespace kestrelon
