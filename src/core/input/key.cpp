#include "core/input/key.h"

#include "core/text/utf8.h"

#include <array>
#include <string_view>

namespace kestrelon {
namespace {

constexpr std::array<std::string_view, 25> kNamedKeyNames{
    "Return",    "Backspace", "Tab",        "Escape", "Space", "Delete", "UpArrow",
    "DownArrow", "LeftArrow", "RightArrow", "Home",   "End",   "PageUp", "PageDown",
    "F12",       "F13",       "F14",        "F15",    "F16",   "F17",    "F18",
    "Alt",       "Control",   "Shift",      "Meta",
};
static_assert(kNamedKeyNames.size() == static_cast<std::size_t>(NamedKey::Meta) + 1);

} // namespace

std::string synthesiser_key_name(Key key) {
    if (!key.is_character())
        return std::string(kNamedKeyNames[static_cast<std::size_t>(key.named_key)]);
    std::string name = "Unicode('";
    append_utf8(name, key.character);
    name += "')";
    return name;
}

} // namespace kestrelon
