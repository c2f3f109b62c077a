#!/usr/bin/env bash
# Benchmarks of the release build (no test hooks), never part of the tests.
#
#   ./bench/run.sh [--rounds N] [--save]
#
# Prints one table of ratios, each measured side by side (A B A B ..., medians),
# with its goal; writes it to build/bench/RESULTS.md, and with --save also to
# bench/RESULTS.md. Scratch directories: /dev/shm/rotline-bench (tmpfs) and
# build/bench/disk (the disk the tree is on).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=101
save=no
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --save) save=yes; shift ;;
    *) echo "usage: $0 [--rounds N] [--save]" >&2; exit 2 ;;
  esac
done

./scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DROTLINE_TESTING=OFF -DROTLINE_DOS=ON >/dev/null
cmake --build build/release -j "$jobs" >/dev/null

out=build/bench
mkdir -p "$out"
strip -o "$out/rotline" build/release/rotline
cp build/release/rotbench "$out/rotbench"
gcc -O2 -Wall -Wextra -Werror bench/durable_copy.c -o "$out/durable_copy"
dos_exe=$(find build/release -name ROTLINE.EXE -print -quit)

shm=/dev/shm/rotline-bench
rm -rf "$shm" "$out/disk"
trap 'rm -rf "$shm" "$out/disk"' EXIT
"$out/rotbench" --rotline "$PWD/$out/rotline" --reference "$PWD/$out/durable_copy" \
  --script "$PWD/bench/rotate.sh" --shm "$shm" --disk "$PWD/$out/disk" \
  --rounds "$rounds" --results "$out/RESULTS.md" ${dos_exe:+--dos-exe "$dos_exe"}
if [ "$save" = yes ]; then
  cp "$out/RESULTS.md" bench/RESULTS.md
fi
