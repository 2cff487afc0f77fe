# Real files in temporary homes and real child processes: the POSIX file
# access, the process launcher, the adapters end to end, and the crash test
# with its helper program.
kestrelon_test_executable(posix_tests ${CMAKE_CURRENT_LIST_DIR} kestrelon_platform_posix)
if(TARGET posix_tests)
  add_executable(adapter_crash_helper ${PROJECT_SOURCE_DIR}/tests/helpers/adapter_crash_helper.cpp)
  target_link_libraries(adapter_crash_helper PRIVATE kestrelon_platform_posix kestrelon_warnings)
  target_include_directories(adapter_crash_helper PRIVATE ${PROJECT_SOURCE_DIR})
  add_dependencies(posix_tests adapter_crash_helper)
  target_compile_definitions(posix_tests PRIVATE
    KESTRELON_ADAPTER_CRASH_HELPER="$<TARGET_FILE:adapter_crash_helper>")
endif()
