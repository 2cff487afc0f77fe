# SDL's virtual joystick works without a display, so these are plain unit tests.
kestrelon_test_executable(sdl_tests ${CMAKE_CURRENT_LIST_DIR} kestrelon_platform_sdl)
