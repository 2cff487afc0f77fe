# The backend both executables share, over the real platform pieces.
kestrelon_test_executable(backend_tests ${CMAKE_CURRENT_LIST_DIR} kestrelon_backend)
