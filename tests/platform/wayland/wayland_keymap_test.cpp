#include "platform/wayland/wayland_keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

#include <memory>

namespace kestrelon {
namespace {

// What a client does with the uploaded keymap: compile it and read the
// keysym each keycode types at a level.
struct Compiled {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};

    explicit Compiled(const std::string& text) {
        keymap.reset(xkb_keymap_new_from_string(
            context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
    xkb_keysym_t keysym_at(XkbKeycode keycode, int level) const {
        const xkb_keysym_t* syms = nullptr;
        int count = xkb_keymap_key_get_syms_by_level(keymap.get(), keycode, 0,
                                                     static_cast<xkb_level_index_t>(level), &syms);
        return count == 1 ? syms[0] : XKB_KEY_NoSymbol;
    }
};

// The plain us layout, whatever XKB_DEFAULT_* the machine sets.
WaylandKeymap us_keymap() {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    std::string layout(text);
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    auto created = WaylandKeymap::create(layout);
    EXPECT_TRUE(created.has_value()) << created.error();
    return std::move(*created);
}

TEST(WaylandKeymap, KeepsTheLayoutsKeysAndLevels) {
    WaylandKeymap keymap = us_keymap();
    struct Case {
        xkb_keysym_t keysym;
        XkbKeycode keycode;
        int level;
    };
    // evdev + 8: a is 30, 1 is 2, Return 28, Control_L 29, Alt_L 56.
    const Case cases[] = {
        {XKB_KEY_a, 38, 0},      {XKB_KEY_A, 38, 1},      {XKB_KEY_1, 10, 0},
        {XKB_KEY_exclam, 10, 1}, {XKB_KEY_Return, 36, 0}, {XKB_KEY_Control_L, 37, 0},
        {XKB_KEY_Alt_L, 64, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        auto placed = keymap.place(c.keysym);
        ASSERT_TRUE(placed.has_value()) << placed.error();
        EXPECT_EQ(placed->key.keycode, c.keycode);
        EXPECT_EQ(placed->key.level, c.level);
        EXPECT_FALSE(placed->keymap_changed);
    }
    EXPECT_NE(keymap.modifier_mask(XKB_MOD_NAME_CTRL), 0u);
    EXPECT_NE(keymap.modifier_mask(XKB_MOD_NAME_CTRL), keymap.modifier_mask(XKB_MOD_NAME_SHIFT));
}

TEST(WaylandKeymap, AddsMissingKeysymsOnEmptyKeycodesThatClientsCompile) {
    WaylandKeymap keymap = us_keymap();
    const std::string original = keymap.text();
    const xkb_keysym_t missing[] = {XKB_KEY_eacute, xkb_utf32_to_keysym(U'→'),
                                    xkb_utf32_to_keysym(U'世'), XKB_KEY_F13};
    std::vector<WaylandKeymap::Key> keys;
    for (xkb_keysym_t keysym : missing) {
        auto placed = keymap.place(keysym);
        ASSERT_TRUE(placed.has_value()) << placed.error();
        EXPECT_TRUE(placed->keymap_changed);
        keys.push_back(placed->key);
    }
    Compiled compiled(keymap.text());
    ASSERT_TRUE(compiled.keymap) << "the keymap with added keys does not compile";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(compiled.keysym_at(keys[i].keycode, 0), missing[i]);
        // Shift held by the user does not change what an added key types.
        EXPECT_EQ(compiled.keysym_at(keys[i].keycode, 1), XKB_KEY_NoSymbol);
    }
    // The layout's own keys are where they were.
    EXPECT_EQ(compiled.keysym_at(38, 0), XKB_KEY_a);
    EXPECT_EQ(compiled.keysym_at(37, 0), XKB_KEY_Control_L);
    // A keysym placed before needs no new keymap.
    const std::string with_added = keymap.text();
    auto again = keymap.place(XKB_KEY_eacute);
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->keymap_changed);
    EXPECT_EQ(again->key.keycode, keys[0].keycode);
    EXPECT_EQ(keymap.text(), with_added);
    EXPECT_NE(with_added, original);
}

TEST(WaylandKeymap, ReusesTheOldestAddedKeycodeButNeverAHeldOne) {
    WaylandKeymap keymap = us_keymap();
    const std::size_t spare = keymap.spare_keycodes();
    ASSERT_GT(spare, 8u);
    std::vector<XkbKeycode> placed_keycodes;
    // Fill every spare keycode with a CJK character.
    for (std::size_t i = 0; i < spare; ++i) {
        auto placed = keymap.place(xkb_utf32_to_keysym(U'\u4E00' + static_cast<char32_t>(i)));
        ASSERT_TRUE(placed.has_value()) << placed.error();
        placed_keycodes.push_back(placed->key.keycode);
    }
    // The first is held down: the second-oldest is given up instead.
    auto next = keymap.place(xkb_utf32_to_keysym(U'\u9000'), {placed_keycodes[0]});
    ASSERT_TRUE(next.has_value()) << next.error();
    EXPECT_EQ(next->key.keycode, placed_keycodes[1]);
    EXPECT_FALSE(keymap.find(xkb_utf32_to_keysym(U'\u4E01')).has_value());
    EXPECT_TRUE(keymap.find(xkb_utf32_to_keysym(U'\u4E00')).has_value());
    Compiled compiled(keymap.text());
    ASSERT_TRUE(compiled.keymap);
    EXPECT_EQ(compiled.keysym_at(placed_keycodes[1], 0), xkb_utf32_to_keysym(U'\u9000'));
    // With every added keycode held, there is nowhere to go.
    auto none = keymap.place(xkb_utf32_to_keysym(U'\u9001'), placed_keycodes);
    EXPECT_FALSE(none.has_value());
}

} // namespace
} // namespace kestrelon
