#pragma once

// A window title as the foreground-window record keeps it, whichever
// platform read it.

#include <string>
#include <string_view>

namespace kestrelon {

// Invalid UTF-8 replaced, cut to 511 UTF-16 units (the longest title
// Windows reports).
std::string foreground_title(std::string_view bytes);

} // namespace kestrelon
