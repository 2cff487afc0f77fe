#include "core/bridge/page_console.h"

namespace kestrelon {
namespace {

// Cuts at a character boundary: a UTF-8 continuation byte never starts the cut-off part.
std::string_view clip(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

std::string page_console_line(std::string_view message) {
    std::string_view kept = clip(message, kPageConsoleMaxBytes);
    std::string line(kPageConsolePrefix);
    line.reserve(line.size() + kept.size() + 4);
    for (char c : kept)
        line += (c == '\n' || c == '\r') ? ' ' : c;
    if (kept.size() < message.size())
        line += " […]";
    return line;
}

} // namespace kestrelon
