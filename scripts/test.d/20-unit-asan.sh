# Unit tests under AddressSanitizer + UndefinedBehaviorSanitizer.
./scripts/build build/asan -DKESTRELON_SANITIZE=address,undefined -DKESTRELON_BUILD_APP=OFF -DKESTRELON_TEST_LABELS=unit \
  -DKESTRELON_BUILD_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir build/asan -L unit --output-on-failure -j "$(nproc)"
