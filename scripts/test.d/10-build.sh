# The release-like tree the app, the CLI, the benchmarks and the display tests use.
./scripts/build build
