#include "platform/posix/signalled_text.h"

#include <utility>

namespace kestrelon {

SignalledText::SignalledText(SharedTextWriter text, ChangeSignal signal)
    : text_(std::move(text)), signal_(std::move(signal)) {}

Result<SignalledText> SignalledText::create(const std::string& name, std::size_t capacity) {
    auto text = SharedTextWriter::create(name, capacity);
    if (!text)
        return fail(text.error());
    auto signal = ChangeSignal::create();
    if (!signal)
        return fail(signal.error());
    return SignalledText(std::move(*text), std::move(*signal));
}

Status SignalledText::publish(std::string_view text) {
    Status written = text_.write(text);
    if (!written)
        (void)text_.write(""); // cannot fail: the empty text always fits
    // Raised after the write, so a reader woken by it reads the new text.
    Status raised = signal_.raise();
    if (!written)
        return written;
    return raised;
}

} // namespace kestrelon
