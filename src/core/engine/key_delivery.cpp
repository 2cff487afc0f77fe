#include "core/engine/key_delivery.h"

#include "core/engine/resolution.h"

#include <algorithm>

namespace kestrelon {
namespace {

bool can_deliver_key(InputSink& sink, Key key) {
    return sink.can_deliver(InputEvent{KeyInput{key, true}});
}

bool can_deliver(InputSink& sink, const KeyChord& chord) {
    return std::ranges::all_of(chord.modifiers(),
                               [&](Modifier m) { return can_deliver_key(sink, key_of(m)); }) &&
           can_deliver_key(sink, chord.key());
}

bool same_chords(const KeyBinding& a, const KeyBinding& b) {
    return std::ranges::equal(a.chords(), b.chords());
}

std::string joined(std::span<const std::string> names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

bool can_deliver(InputSink& sink, const KeyBinding& binding) {
    return std::ranges::all_of(binding.chords(),
                               [&](const KeyChord& chord) { return can_deliver(sink, chord); });
}

std::vector<std::string> undeliverable_adapter_keys(Profile profile, InputSink& sink) {
    std::vector<std::string> missing;
    for (std::size_t index = 0; index < kSemanticActionCount; ++index) {
        const auto action = static_cast<SemanticAction>(index);
        const ResolvedAction adapted =
            resolve_action(profile, action, true, TerminalVariant::Unknown);
        const ResolvedAction own = resolve_action(profile, action, false, TerminalVariant::Unknown);
        if (!adapted.available || (own.available && same_chords(adapted.binding, own.binding)))
            continue;
        for (const KeyChord& chord : adapted.binding.chords()) {
            const std::string name = keys_notation(chord);
            if (!can_deliver(sink, chord) && std::ranges::find(missing, name) == missing.end())
                missing.push_back(name);
        }
    }
    return missing;
}

void limit_to_deliverable_keys(ToolAdapterStatus& status,
                               std::span<const std::string> undeliverable) {
    if (undeliverable.empty() || status.mode != AdapterMode::Optimized)
        return;
    status.mode = AdapterMode::Native;
    status.capability_state = CapabilityState::Fallback;
    status.message = "Not used here: this desktop cannot send " + joined(undeliverable) +
                     " (keys outside the keyboard layout); the tool's own keys are sent instead";
}

} // namespace kestrelon
