# The engine thread beside concurrent command-side readers and setters, under ThreadSanitizer.
# Only the tsan-labelled suite is built in this tree.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRELON_SANITIZE=thread \
  -DKESTRELON_BUILD_APP=OFF -DKESTRELON_BUILD_BENCH=OFF -DKESTRELON_TEST_LABELS=tsan \
  $(command -v ccache >/dev/null && echo -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
cmake --build build/tsan -j "$(nproc)" --target mapping_engine_tsan_tests
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --test-dir build/tsan -L tsan --output-on-failure
