# The remote-desktop portal's restore-token file, in temporary folders. No
# session bus needed (the portal itself is checked end to end in GNOME Shell).
kestrelon_test_executable(gnome_tests ${CMAKE_CURRENT_LIST_DIR} kestrelon_platform_gnome)
