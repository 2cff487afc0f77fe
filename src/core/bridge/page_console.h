#pragma once

// The app-log line for an error the page wrote to its console, so that a bug
// report holds what the page saw: one line (line breaks become spaces), at
// most kPageConsoleMaxBytes of the message, behind a prefix naming the page.
//
//     page_console_line("TypeError: x is undefined\n    at App")
//     // "🌐 Page console: TypeError: x is undefined     at App"

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kPageConsolePrefix = "🌐 Page console: ";
inline constexpr std::size_t kPageConsoleMaxBytes = 2000;

std::string page_console_line(std::string_view message);

} // namespace kestrelon
