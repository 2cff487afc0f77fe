include_guard(GLOBAL)

# A test executable of every .cpp under `dir`, with the ctest label of the
# suite's choosing ("unit"; "xvfb" for tests that need an X display, "tsan"
# for the TSan build); left out of a tree whose KESTRELON_TEST_LABELS lacks
# that label.
function(kestrelon_labelled_test_executable name label dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources OR NOT label IN_LIST KESTRELON_TEST_LABELS)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main kestrelon_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label})
endfunction()
