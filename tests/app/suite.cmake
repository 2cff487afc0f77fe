# Each area of the composition root declares its own suite in tests/app/<area>/suite.cmake.
file(GLOB app_suites CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/suite.cmake)
foreach(app_suite ${app_suites})
  include(${app_suite})
endforeach()
