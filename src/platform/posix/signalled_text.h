#pragma once

// A published text that tells its reader when it changes: each publish
// writes the text into shared memory (SharedTextWriter) and then raises a
// ChangeSignal, so another process sleeps until there is something new to
// read and then reads only the latest text.
//
//     auto live = SignalledText::create("kestrelon-controller-state", 256 * 1024);
//     live->publish(text);   // one thread at a time
//     // the other process: SharedTextReader::open(live->text_path()),
//     //                    ChangeSignalReceiver::open(live->signal_path())

#include "core/result.h"
#include "platform/posix/change_signal.h"
#include "platform/posix/shared_text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrelon {

class SignalledText {
public:
    static Result<SignalledText> create(const std::string& name, std::size_t capacity);

    const std::string& text_path() const { return text_.path(); }
    const std::string& signal_path() const { return signal_.path(); }

    // Writes the text, then signals. A text over the capacity is published
    // as the empty text (a reader then asks for the record another way
    // instead of showing an old one) and the error says why.
    Status publish(std::string_view text);

private:
    SignalledText(SharedTextWriter text, ChangeSignal signal);
    SharedTextWriter text_;
    ChangeSignal signal_;
};

} // namespace kestrelon
