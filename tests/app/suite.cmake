# Each app piece declares its own suite in tests/app/<name>/suite.cmake.
file(GLOB app_suites CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/suite.cmake)
foreach(app_suite ${app_suites})
  include(${app_suite})
endforeach()
