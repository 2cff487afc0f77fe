#include "core/engine/keyboard_holder.h"

#include <string>
#include <utility>

namespace kestrelon {
namespace {

std::string key_failure(Key key, const std::string& error) {
    return std::string(kKeyFailurePrefix) + synthesiser_key_name(key) + ": " + error;
}

} // namespace

KeyboardHolder::KeyboardHolder(InputSinkFactory factory) : factory_(std::move(factory)) {}

Result<Synthesiser*> KeyboardHolder::obtain(MonotonicTime now) {
    if (synthesiser_)
        return &*synthesiser_;
    if (last_attempt_ && now - *last_attempt_ <= kKeyboardRetryGap)
        return fail(std::string(kKeyboardUnavailableText));
    last_attempt_ = now;
    Result<Synthesiser> created = Synthesiser::create(factory_);
    if (!created)
        return fail(std::string(kKeyboardUnavailableText));
    synthesiser_.emplace(std::move(*created));
    return &*synthesiser_;
}

void KeyboardHolder::release_all() {
    if (synthesiser_ && !synthesiser_->held_keys().empty())
        synthesiser_->release_all();
}

Status KeyboardHolder::send_chord(const KeyChord& chord, MonotonicTime now) {
    Synthesiser* synthesiser = TRY(obtain(now));
    std::optional<std::string> error;
    std::size_t pressed = 0;
    for (Modifier modifier : chord.modifiers()) {
        if (Status status = synthesiser->press(key_of(modifier)); !status) {
            error = key_failure(key_of(modifier), status.error());
            break;
        }
        ++pressed;
    }
    if (!error) {
        if (Status status = synthesiser->click(chord.key()); !status)
            error = key_failure(chord.key(), status.error());
    }
    const auto modifiers = chord.modifiers();
    for (std::size_t i = pressed; i-- > 0;) {
        const Key modifier = key_of(modifiers[i]);
        if (Status status = synthesiser->release(modifier); !status && !error)
            error = key_failure(modifier, status.error());
    }
    if (error)
        return fail(std::move(*error));
    return {};
}

Status KeyboardHolder::send_binding(const KeyBinding& binding, MonotonicTime now) {
    for (const KeyChord& chord : binding.chords())
        TRY(send_chord(chord, now));
    return {};
}

Status KeyboardHolder::scroll(std::int32_t steps, MonotonicTime now) {
    Synthesiser* synthesiser = TRY(obtain(now));
    if (Status status = synthesiser->wheel(steps); !status)
        return fail(std::string(kScrollFailurePrefix) + status.error());
    return {};
}

} // namespace kestrelon
