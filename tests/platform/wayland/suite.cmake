# The evdev-code sink, the keymap index and the virtual keyboard's keymap,
# against XKB's own us keymap and a device that records what the compositor
# would get; the desktop entry lookup. No compositor needed.
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
kestrelon_test_executable(wayland_tests ${CMAKE_CURRENT_LIST_DIR} kestrelon_platform_wayland
  PkgConfig::XKBCOMMON)
