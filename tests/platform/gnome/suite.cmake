# The remote-desktop portal's restore-token file, in temporary folders; its
# client against a stand-in portal on a session bus of the test's own
# (dbus-daemon, python3-gi and the portal's published interfaces from
# xdg-desktop-portal-dev); the texts a failed call to the shell extension's
# clipboard becomes; the extension's focus watch against a stand-in
# extension on a private bus (GTestDBus starts a dbus-daemon). The real
# portal, clipboard and extension are checked end to end in GNOME Shell.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
kestrelon_test_executable(gnome_tests ${CMAKE_CURRENT_LIST_DIR} kestrelon_platform_gnome
  kestrelon_platform_posix PkgConfig::GIO)
