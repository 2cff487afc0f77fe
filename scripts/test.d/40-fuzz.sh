# Short, bounded libFuzzer runs of every fuzz target, seeded from fuzz/corpus/<name>.
CC=clang-16 CXX=clang++-16 ./scripts/build build/fuzz -DKESTRELON_BUILD_FUZZ=ON \
  -DKESTRELON_SANITIZE=address,undefined,fuzzer-no-link -DKESTRELON_WERROR=OFF \
  -DKESTRELON_BUILD_APP=OFF -DKESTRELON_BUILD_TESTS=OFF -DKESTRELON_BUILD_BENCH=OFF
seconds=${FUZZ_SECONDS:-30}
for target in build/fuzz/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work=build/fuzz/corpus-$name
  mkdir -p "$work"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    "$work" "${seeds[@]}" 2>&1 | tail -n 3
  [ "${PIPESTATUS[0]}" -eq 0 ]
done
