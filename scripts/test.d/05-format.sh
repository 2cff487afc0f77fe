# Every C++ source clang-formatted (scripts/check-format --fix formats them).
./scripts/check-format
