#include "core/control/line_framer.h"

namespace kestrelon {
namespace {

bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

} // namespace

void LineFramer::feed(std::string_view bytes) {
    if (skipping_) {
        std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos)
            return;
        skipping_ = false;
        bytes.remove_prefix(end + 1);
    }
    // Compact before growing, so the buffer holds at most one line and a read.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

std::optional<Result<std::string>> LineFramer::next() {
    while (true) {
        std::size_t end = buffer_.find('\n', start_ + scanned_);
        if (end == std::string::npos) {
            scanned_ = buffer_.size() - start_;
            if (scanned_ <= max_)
                return std::nullopt;
            // Over the limit with no break yet: drop it and skip the rest.
            buffer_.clear();
            start_ = scanned_ = 0;
            skipping_ = true;
            return Result<std::string>(fail("line too long"));
        }
        std::string_view line(buffer_.data() + start_, end - start_);
        start_ = end + 1;
        scanned_ = 0;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > max_)
            return Result<std::string>(fail("line too long"));
        if (!is_blank(line))
            return Result<std::string>(std::string(line));
    }
}

} // namespace kestrelon
