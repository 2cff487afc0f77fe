#include "core/control/pad_mailbox.h"

#include <utility>

namespace kestrelon {

PadMailbox::~PadMailbox() {
    for (Letter& letter : take_all())
        letter.answer(fail(std::string(kPadEngineStoppedText)));
}

void PadMailbox::post(PadRequest request, Answer answer) {
    std::lock_guard lock(mutex_);
    letters_.push_back(Letter{std::move(request), std::move(answer)});
    pending_.store(true, std::memory_order_release);
}

void PadMailbox::serve(AutomationPad& pad) {
    if (!pending_.load(std::memory_order_acquire))
        return;
    for (Letter& letter : take_all())
        letter.answer(pad.handle(letter.request));
}

std::deque<PadMailbox::Letter> PadMailbox::take_all() {
    std::lock_guard lock(mutex_);
    pending_.store(false, std::memory_order_relaxed);
    return std::exchange(letters_, {});
}

} // namespace kestrelon
