# The remote-desktop portal's restore-token file, in temporary folders, and
# the texts a failed call to the shell extension's clipboard becomes. No
# session bus needed (the portal and the clipboard themselves are checked end
# to end in GNOME Shell).
kestrelon_test_executable(gnome_tests ${CMAKE_CURRENT_LIST_DIR} kestrelon_platform_gnome)
