#include "core/text/jsonc_source_position.h"

#include <algorithm>

namespace kestrelon {

JsoncSourcePosition locate_in_jsonc(std::string_view text, std::size_t offset) {
    JsoncSourcePosition position;
    const std::size_t end = std::min(offset, text.size());
    for (std::size_t at = 0; at < end; ++at) {
        const char byte = text[at];
        const bool crlf = byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
        if (byte == '\n' || (byte == '\r' && !crlf)) {
            ++position.line;
            position.column = 1;
        } else if (byte != '\r' && (static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
            // Continuation bytes belong to the code point their lead byte began.
            ++position.column;
        }
    }
    return position;
}

std::string jsonc_error_at(std::string_view text, std::size_t offset, std::string_view message) {
    const JsoncSourcePosition position = locate_in_jsonc(text, offset);
    return std::string(message) + " at line " + std::to_string(position.line) + ", column " +
           std::to_string(position.column);
}

} // namespace kestrelon
