# Runs the built kestrelon-cli end to end, so it must be built first.
kestrelon_test_executable(cli_tests ${CMAKE_CURRENT_LIST_DIR} kestrelon_core)
if(TARGET cli_tests)
  add_dependencies(cli_tests kestrelon-cli)
endif()
