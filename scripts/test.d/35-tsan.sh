# The engine thread beside concurrent command-side readers and setters, under ThreadSanitizer.
./scripts/build build/tsan -DKESTRELON_SANITIZE=thread -DKESTRELON_BUILD_APP=OFF \
  -DKESTRELON_BUILD_BENCH=OFF
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --test-dir build/tsan -L tsan --output-on-failure
