#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: once plain, once under
# AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build/test -DROTLINE_TESTING=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

# The libFuzzer targets, each for a bounded number of inputs (clang, ASan + UBSan).
./fuzz/run.sh --smoke

# The DOS and Windows programs are not hosted code: the sanitizer tree leaves them out.
cmake -S . -B build/asan -DROTLINE_TESTING=ON -DROTLINE_SANITIZE=ON -DROTLINE_DOS=OFF \
  -DROTLINE_WIN64=OFF >/dev/null
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs"
