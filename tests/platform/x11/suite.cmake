# The XTest sink against a real X server: run under xvfb-run (label xvfb).
find_package(X11 REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/labelled_test_executable.cmake)
kestrelon_labelled_test_executable(x11_tests xvfb ${CMAKE_CURRENT_LIST_DIR}
  kestrelon_platform_x11 X11::X11)
