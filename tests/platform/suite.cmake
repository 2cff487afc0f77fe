# Each platform piece declares its own suite in tests/platform/<name>/suite.cmake.
file(GLOB platform_suites CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/suite.cmake)
foreach(platform_suite ${platform_suites})
  include(${platform_suite})
endforeach()
