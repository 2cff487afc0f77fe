#include "platform/wayland/wayland_keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <utility>

namespace kestrelon {
namespace {

// xkb keycode 8 is evdev's KEY_RESERVED; wl_keyboard carries evdev codes
// below 256 - 8 in practice.
constexpr XkbKeycode kFirstUsableKeycode = 9;
constexpr XkbKeycode kLastUsableKeycode = 255;

std::optional<int> level_of(xkb_keymap* keymap, XkbKeycode keycode, XkbKeysym keysym) {
    for (int level : {0, 1}) {
        const xkb_keysym_t* syms = nullptr;
        int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, 0,
                                                     static_cast<xkb_level_index_t>(level), &syms);
        if (count == 1 && syms[0] == keysym)
            return level;
    }
    return std::nullopt;
}

// Inserts `addition` before the line "};" that closes the named section.
void insert_in_section(std::string& text, std::string_view section, const std::string& addition) {
    std::size_t start = text.find(section);
    if (start == std::string::npos)
        return;
    std::size_t end = text.find("\n};", start);
    if (end == std::string::npos)
        return;
    text.insert(end + 1, addition);
}

} // namespace

Result<WaylandKeymap> WaylandKeymap::create(const std::optional<std::string>& layout_text) {
    WaylandKeymap keymap;
    keymap.context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!keymap.context_)
        return fail("cannot create an xkb context");
    keymap.layout_ =
        layout_text
            ? xkb_keymap_new_from_string(keymap.context_, layout_text->c_str(),
                                         XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
            : xkb_keymap_new_from_names(keymap.context_, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap.layout_)
        return fail(layout_text ? "the seat's keymap does not compile"
                                : "the default keyboard layout does not compile (is "
                                  "xkb-data installed?)");
    char* exported = xkb_keymap_get_as_string(keymap.layout_, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!exported)
        return fail("cannot write the keyboard layout as text");
    keymap.layout_text_ = exported;
    std::free(exported);
    const XkbKeycode last = std::min(xkb_keymap_max_keycode(keymap.layout_), kLastUsableKeycode);
    for (XkbKeycode keycode = std::max(xkb_keymap_min_keycode(keymap.layout_), kFirstUsableKeycode);
         keycode <= last; ++keycode) {
        if (xkb_keymap_num_layouts_for_key(keymap.layout_, keycode) == 0)
            keymap.spare_.push_back(keycode);
    }
    keymap.rebuild_text();
    return keymap;
}

WaylandKeymap::~WaylandKeymap() {
    xkb_keymap_unref(layout_);
    xkb_context_unref(context_);
}

WaylandKeymap::WaylandKeymap(WaylandKeymap&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)),
      layout_(std::exchange(other.layout_, nullptr)), layout_text_(std::move(other.layout_text_)),
      spare_(std::move(other.spare_)), added_(std::move(other.added_)),
      placements_(other.placements_), text_(std::move(other.text_)) {}

WaylandKeymap& WaylandKeymap::operator=(WaylandKeymap&& other) noexcept {
    if (this != &other) {
        xkb_keymap_unref(layout_);
        xkb_context_unref(context_);
        context_ = std::exchange(other.context_, nullptr);
        layout_ = std::exchange(other.layout_, nullptr);
        layout_text_ = std::move(other.layout_text_);
        spare_ = std::move(other.spare_);
        added_ = std::move(other.added_);
        placements_ = other.placements_;
        text_ = std::move(other.text_);
    }
    return *this;
}

std::optional<WaylandKeymap::Key> WaylandKeymap::find(XkbKeysym keysym) const {
    for (const Added& added : added_) {
        if (added.keysym == keysym)
            return Key{added.keycode, 0};
    }
    // The plain level first anywhere, so that "1" is not found as Shift+something.
    for (int wanted : {0, 1}) {
        for (XkbKeycode keycode = xkb_keymap_min_keycode(layout_);
             keycode <= xkb_keymap_max_keycode(layout_); ++keycode) {
            if (level_of(layout_, keycode, keysym) == wanted)
                return Key{keycode, wanted};
        }
    }
    return std::nullopt;
}

Result<WaylandKeymap::Placed> WaylandKeymap::place(XkbKeysym keysym,
                                                   const std::vector<XkbKeycode>& busy) {
    if (auto found = find(keysym))
        return Placed{*found, false};
    auto taken = [&](XkbKeycode keycode) {
        return std::ranges::any_of(added_, [&](const Added& a) { return a.keycode == keycode; });
    };
    auto free = std::ranges::find_if(spare_, [&](XkbKeycode keycode) { return !taken(keycode); });
    XkbKeycode keycode = 0;
    if (free != spare_.end()) {
        keycode = *free;
        added_.push_back(Added{keysym, keycode, ++placements_});
    } else {
        Added* oldest = nullptr;
        for (Added& added : added_) {
            if (std::ranges::find(busy, added.keycode) == busy.end() &&
                (!oldest || added.placed_at < oldest->placed_at))
                oldest = &added;
        }
        if (!oldest)
            return fail("the keyboard layout leaves no keycode free for another character");
        *oldest = Added{keysym, oldest->keycode, ++placements_};
        keycode = oldest->keycode;
    }
    rebuild_text();
    return Placed{Key{keycode, 0}, true};
}

std::uint32_t WaylandKeymap::modifier_mask(const char* name) const {
    xkb_mod_index_t index = xkb_keymap_mod_get_index(layout_, name);
    return index == XKB_MOD_INVALID ? 0 : std::uint32_t{1} << index;
}

void WaylandKeymap::rebuild_text() {
    std::string keycodes;
    std::string symbols;
    for (const Added& added : added_) {
        const char* layout_name = xkb_keymap_key_get_name(layout_, added.keycode);
        std::string name = layout_name ? layout_name : "K" + std::to_string(added.keycode);
        if (!layout_name)
            keycodes += "\t<" + name + "> = " + std::to_string(added.keycode) + ";\n";
        char keysym_name[64];
        xkb_keysym_get_name(added.keysym, keysym_name, sizeof keysym_name);
        symbols += "\tkey <" + name + "> { [ " + keysym_name + " ] };\n";
    }
    text_ = layout_text_;
    insert_in_section(text_, "xkb_keycodes", keycodes);
    insert_in_section(text_, "xkb_symbols", symbols);
}

} // namespace kestrelon
