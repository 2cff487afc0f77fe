#include "core/input/key.h"

#include "core/text/utf8.h"

#include <algorithm>
#include <array>

namespace kestrelon {
namespace {

// The one named-key table. Keysyms are X11's keysymdef.h values, virtual
// keys Windows' winuser.h values.
constexpr std::array<NamedKeyInfo, 25> kNamedKeys{{
    {NamedKey::Return, "Return", "Return", 0xFF0D, 0x0D, false},
    {NamedKey::Backspace, "Backspace", "Backspace", 0xFF08, 0x08, false},
    {NamedKey::Tab, "Tab", "Tab", 0xFF09, 0x09, false},
    {NamedKey::Escape, "Escape", "Escape", 0xFF1B, 0x1B, false},
    {NamedKey::Space, "Space", "Space", 0x0020, 0x20, false},
    {NamedKey::Delete, "Delete", "Delete", 0xFFFF, 0x2E, true},
    {NamedKey::Up, "Up", "UpArrow", 0xFF52, 0x26, true},
    {NamedKey::Down, "Down", "DownArrow", 0xFF54, 0x28, true},
    {NamedKey::Left, "Left", "LeftArrow", 0xFF51, 0x25, true},
    {NamedKey::Right, "Right", "RightArrow", 0xFF53, 0x27, true},
    {NamedKey::Home, "Home", "Home", 0xFF50, 0x24, true},
    {NamedKey::End, "End", "End", 0xFF57, 0x23, true},
    {NamedKey::PageUp, "PageUp", "PageUp", 0xFF55, 0x21, true},
    {NamedKey::PageDown, "PageDown", "PageDown", 0xFF56, 0x22, true},
    {NamedKey::F12, "F12", "F12", 0xFFC9, 0x7B, false},
    {NamedKey::F13, "F13", "F13", 0xFFCA, 0x7C, false},
    {NamedKey::F14, "F14", "F14", 0xFFCB, 0x7D, false},
    {NamedKey::F15, "F15", "F15", 0xFFCC, 0x7E, false},
    {NamedKey::F16, "F16", "F16", 0xFFCD, 0x7F, false},
    {NamedKey::F17, "F17", "F17", 0xFFCE, 0x80, false},
    {NamedKey::F18, "F18", "F18", 0xFFCF, 0x81, false},
    {NamedKey::Alt, "Alt", "Alt", 0xFFE9, 0x12, false},
    {NamedKey::Control, "Ctrl", "Control", 0xFFE3, 0x11, false},
    {NamedKey::Shift, "Shift", "Shift", 0xFFE1, 0x10, false},
    {NamedKey::Meta, "Meta", "Meta", 0xFFEB, 0x5B, true},
}};

// Rows sit at their key's index, so a look-up by key is an index.
constexpr bool rows_in_key_order() {
    for (std::size_t i = 0; i < kNamedKeys.size(); ++i) {
        if (static_cast<std::size_t>(kNamedKeys[i].key) != i)
            return false;
    }
    return kNamedKeys.size() == static_cast<std::size_t>(NamedKey::Meta) + 1;
}
static_assert(rows_in_key_order());

} // namespace

const NamedKeyInfo& named_key_info(NamedKey key) {
    return kNamedKeys[static_cast<std::size_t>(key)];
}

std::optional<NamedKey> named_key_by_virtual_key(std::uint16_t virtual_key) {
    const auto row = std::find_if(kNamedKeys.begin(), kNamedKeys.end(), [&](const NamedKeyInfo& r) {
        return r.virtual_key == virtual_key;
    });
    if (row == kNamedKeys.end())
        return std::nullopt;
    return row->key;
}

std::string synthesiser_key_name(Key key) {
    if (!key.is_character())
        return std::string(named_key_info(key.named_key).synthesiser_name);
    std::string name = "Unicode('";
    append_utf8(name, key.character);
    name += "')";
    return name;
}

} // namespace kestrelon
