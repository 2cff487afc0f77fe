#pragma once

// Cuts a byte stream into lines of at most a given length. A longer line is
// reported once as an error and skipped up to its line break, so one bad
// request costs neither memory nor the requests after it. A trailing "\r"
// is dropped; blank lines are skipped.
//
//     LineFramer framer(kMaxControlLineBytes);
//     framer.feed(bytes_read);
//     while (auto line = framer.next()) { if (*line) serve(**line); else refuse(line->error()); }

#include "core/result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

class LineFramer {
public:
    explicit LineFramer(std::size_t max_line_bytes) : max_(max_line_bytes) {}

    void feed(std::string_view bytes);
    // The next complete line, an error for an over-long one, or nullopt when
    // no complete line is buffered.
    std::optional<Result<std::string>> next();
    // Bytes held for the line in progress.
    std::size_t buffered() const { return buffer_.size() - start_; }

private:
    std::size_t max_;
    std::string buffer_;
    std::size_t start_ = 0;   // where the unconsumed bytes begin
    std::size_t scanned_ = 0; // bytes from start_ known to hold no line break
    bool skipping_ = false;   // inside an over-long line, until its break
};

} // namespace kestrelon
