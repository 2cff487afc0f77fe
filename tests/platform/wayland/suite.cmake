# The evdev-code sink and the keymap index, against XKB's own us keymap and a
# device that records what the compositor would get. No compositor needed.
kestrelon_test_executable(wayland_tests ${CMAKE_CURRENT_LIST_DIR} kestrelon_platform_wayland)
