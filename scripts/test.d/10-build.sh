# The release-like tree the app, the CLI, the benchmarks and the display tests
# use; the unit suites are built and run in the sanitizer tree.
./scripts/build build -DKESTRELON_TEST_LABELS=xvfb
