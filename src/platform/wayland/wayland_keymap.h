#pragma once

// The keymap our virtual keyboard uploads: the user's layout on its usual
// keycodes (so shortcuts behave as on the real keyboard), plus each keysym
// the layout lacks (é, →, 世, F13 ...) on a keycode the layout leaves
// empty. A keysym is added when it is first needed; text() changes only
// then, so the keymap is re-uploaded only when a new character appears.
// When every empty keycode is taken, the one given out longest ago is
// reused (keys already sent were delivered under the keymap of their time).
//
//     auto keymap = TRY(WaylandKeymap::create(user_layout_text));
//     WaylandKeymap::Placed placed = TRY(keymap.place(XKB_KEY_eacute));
//     if (placed.keymap_changed) upload(keymap.text());

#include "core/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xkb_context;
struct xkb_keymap;

namespace kestrelon {

using XkbKeycode = std::uint32_t;
using XkbKeysym = std::uint32_t;

class WaylandKeymap {
public:
    // From the seat's keymap text; nullopt: the layout the XKB_DEFAULT_*
    // variables name (xkbcommon's default, "us", without them).
    static Result<WaylandKeymap> create(const std::optional<std::string>& layout_text);
    ~WaylandKeymap();
    WaylandKeymap(WaylandKeymap&&) noexcept;
    WaylandKeymap& operator=(WaylandKeymap&&) noexcept;

    // Where a keysym is typed: an xkb keycode (evdev + 8) and its level (0,
    // or 1 with Shift) in the first layout.
    struct Key {
        XkbKeycode keycode = 0;
        int level = 0;
    };
    // The layout's own key for a keysym (levels 0 and 1), or an added one.
    std::optional<Key> find(XkbKeysym keysym) const;

    struct Placed {
        Key key;
        bool keymap_changed = false;
    };
    // find(), else the keysym on an empty keycode; fails when the layout
    // leaves no keycode empty. `busy` keycodes (keys held down) are not reused.
    Result<Placed> place(XkbKeysym keysym, const std::vector<XkbKeycode>& busy = {});

    // The whole keymap in the xkb text format, NUL-terminated as the
    // protocol wants it.
    const std::string& text() const { return text_; }

    // The modifier mask of a modifier name (XKB_MOD_NAME_SHIFT ...), 0 when
    // the keymap has no such modifier.
    std::uint32_t modifier_mask(const char* name) const;

    // How many keysyms can be added at once.
    std::size_t spare_keycodes() const { return spare_.size(); }

private:
    WaylandKeymap() = default;
    void rebuild_text();

    struct Added {
        XkbKeysym keysym = 0;
        XkbKeycode keycode = 0;
        std::uint64_t placed_at = 0; // order of placement, to reuse the oldest
    };

    xkb_context* context_ = nullptr;
    xkb_keymap* layout_ = nullptr;
    std::string layout_text_;
    std::vector<XkbKeycode> spare_;
    std::vector<Added> added_;
    std::uint64_t placements_ = 0;
    std::string text_;
};

} // namespace kestrelon
