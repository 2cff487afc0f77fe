#include "platform/wayland/seat_keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <string>

namespace kestrelon {
namespace {

// XKB keycodes are evdev codes shifted by the X11 minimum of 8.
constexpr xkb_keycode_t kEvdevOffset = 8;

struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
using ContextPtr = std::unique_ptr<xkb_context, ContextDeleter>;
using KeymapPtr = std::unique_ptr<xkb_keymap, KeymapDeleter>;

Result<ContextPtr> new_context() {
    ContextPtr context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context)
        return fail("could not create an XKB context");
    return context;
}

// Keycodes are walked in ascending order, so the first key found for a
// keysym on a level is the lowest one; a base-level key beats a Shift one.
void index_key(xkb_keymap* keymap, xkb_keycode_t keycode,
               std::unordered_map<std::uint32_t, SeatKey>& keys) {
    for (xkb_level_index_t level = 0; level < 2; ++level) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, level, &syms);
        if (count != 1 || keycode < kEvdevOffset)
            continue;
        const SeatKey key{keycode - kEvdevOffset, static_cast<int>(level)};
        auto [found, inserted] = keys.try_emplace(syms[0], key);
        if (!inserted && found->second.level > key.level)
            found->second = key;
    }
}

std::unordered_map<std::uint32_t, SeatKey> index_keymap(xkb_keymap* keymap) {
    std::unordered_map<std::uint32_t, SeatKey> keys;
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap); keycode <= last; ++keycode)
        index_key(keymap, keycode, keys);
    return keys;
}

} // namespace

Result<SeatKeymap> SeatKeymap::from_text(std::string_view text) {
    ContextPtr context = TRY(new_context());
    const std::string terminated(text.substr(0, text.find('\0')));
    KeymapPtr keymap(xkb_keymap_new_from_string(
        context.get(), terminated.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return fail("the compositor's keymap could not be read");
    SeatKeymap result;
    result.keys_ = index_keymap(keymap.get());
    return result;
}

Result<SeatKeymap> SeatKeymap::from_layout(const char* layout) {
    ContextPtr context = TRY(new_context());
    const xkb_rule_names names{nullptr, nullptr, layout, nullptr, nullptr};
    KeymapPtr keymap(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return fail(std::string("no XKB keymap for the layout '") + layout + "'");
    SeatKeymap result;
    result.keys_ = index_keymap(keymap.get());
    return result;
}

std::optional<SeatKey> SeatKeymap::key_for_keysym(std::uint32_t keysym) const {
    const auto found = keys_.find(keysym);
    if (found == keys_.end())
        return std::nullopt;
    return found->second;
}

std::optional<SeatKey> SeatKeymap::key_for_character(char32_t character) const {
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(static_cast<std::uint32_t>(character));
    if (keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    return key_for_keysym(keysym);
}

} // namespace kestrelon
