#include "core/window/foreground_title.h"

#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace kestrelon {

std::string foreground_title(std::string_view bytes) {
    constexpr std::size_t kTitleUnits = 511;
    return std::string(first_utf16_units(decode_utf8_lossy(bytes), kTitleUnits));
}

} // namespace kestrelon
