# The backend against a real X display: the foreground window and direct
# input reaching a window. Label "xvfb": run with xvfb-run (ctest -L xvfb).
find_package(X11 REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/labelled_test_executable.cmake)
kestrelon_labelled_test_executable(backend_xvfb_tests xvfb ${CMAKE_CURRENT_LIST_DIR}
  kestrelon_backend X11::X11)
