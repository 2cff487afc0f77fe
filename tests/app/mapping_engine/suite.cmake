# The mapping engine thread with the real controller library (SDL's virtual
# controller) and the real XTest sink, against a real X window (label xvfb);
# and the thread beside concurrent command-side readers and setters, for the
# TSan build (label tsan).
find_package(X11 REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/labelled_test_executable.cmake)
kestrelon_labelled_test_executable(mapping_engine_xvfb_tests xvfb
  ${CMAKE_CURRENT_LIST_DIR}/xvfb kestrelon_backend X11::X11)
kestrelon_labelled_test_executable(mapping_engine_tsan_tests tsan
  ${CMAKE_CURRENT_LIST_DIR}/tsan kestrelon_backend)
