# The backend against a real X display: the foreground window and direct
# input reaching a window. Label "xvfb": run with xvfb-run (ctest -L xvfb).
file(GLOB_RECURSE backend_xvfb_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
if(backend_xvfb_sources AND "xvfb" IN_LIST KESTRELON_TEST_LABELS)
  find_package(X11 REQUIRED)
  add_executable(backend_xvfb_tests ${backend_xvfb_sources})
  target_link_libraries(backend_xvfb_tests PRIVATE kestrelon_backend X11::X11
    GTest::gtest GTest::gtest_main kestrelon_warnings)
  target_include_directories(backend_xvfb_tests PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(backend_xvfb_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS xvfb)
endif()
