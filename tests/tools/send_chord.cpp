// Sends key chords into the focused window exactly as the engine sends its
// bindings: one KeyboardHolder over the XTest sink, kept for the whole run
// as the engine keeps its own. Reads one chord per line from standard input
// in the binding tables' notation ("Alt+Shift+n", "F14", "Ctrl+j") and
// answers each with "sent" or the error, so a driving script can label
// what a program in a terminal reads.

#include "core/engine/key_binding.h"
#include "core/engine/keyboard_holder.h"
#include "platform/x11/x11_input_sink.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

using namespace kestrelon;

constexpr std::array<std::pair<std::string_view, Modifier>, 4> kModifiers{{
    {"Alt", Modifier::Alt},
    {"Shift", Modifier::Shift},
    {"Ctrl", Modifier::Control},
    {"Meta", Modifier::Meta},
}};

// A named key by its notation, or a single ASCII character.
std::optional<Key> key_from(std::string_view text) {
    for (int index = 0; index <= static_cast<int>(NamedKey::Meta); ++index) {
        const Key key = Key::named(static_cast<NamedKey>(index));
        if (keys_notation(KeyChord(key)) == text)
            return key;
    }
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80)
        return Key::character_key(static_cast<char32_t>(text[0]));
    return std::nullopt;
}

std::optional<KeyChord> chord_from(std::string_view text) {
    std::array<Modifier, KeyChord::kMaxModifiers> modifiers{};
    std::size_t count = 0;
    for (std::size_t plus = text.find('+');
         plus != std::string_view::npos && plus + 1 < text.size(); plus = text.find('+')) {
        const std::string_view name = text.substr(0, plus);
        auto found = std::find_if(kModifiers.begin(), kModifiers.end(),
                                  [&](const auto& entry) { return entry.first == name; });
        if (found == kModifiers.end() || count == modifiers.size())
            return std::nullopt;
        modifiers[count++] = found->second;
        text.remove_prefix(plus + 1);
    }
    const std::optional<Key> key = key_from(text);
    if (!key)
        return std::nullopt;
    KeyChord chord(*key);
    switch (count) {
    case 0:
        return chord;
    case 1:
        return KeyChord({modifiers[0]}, *key);
    case 2:
        return KeyChord({modifiers[0], modifiers[1]}, *key);
    default:
        return KeyChord({modifiers[0], modifiers[1], modifiers[2]}, *key);
    }
}

MonotonicTime now() {
    return std::chrono::duration_cast<MonotonicTime>(
        std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

int main() {
    KeyboardHolder keyboard(x11_input_sink_factory());
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::optional<KeyChord> chord = chord_from(line);
        if (!chord) {
            std::cout << "not a chord: " << line << std::endl;
            continue;
        }
        const Status sent = keyboard.send_chord(*chord, now());
        std::cout << (sent ? std::string("sent") : sent.error()) << std::endl;
    }
    keyboard.release_all();
    return 0;
}
