#!/usr/bin/env bash
# Benchmarks of the program as it ships (no test hooks), never part of the tests.
#
#   ./bench/run.sh [--rounds N] [--save]
#
# Prints one table of ratios, each measured side by side (A B A B ..., medians),
# with its goal; writes it to build/bench/RESULTS.md, and with --save also to
# bench/RESULTS.md, keeping the notes there (from "## Notes" on). Scratch
# directories: one of its own under /dev/shm (tmpfs), so that runs from other
# trees at the same time never share one, and build/bench/disk (the disk the
# tree is on).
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
jobs=${JOBS:-$(nproc)}
# A tree with the test suite's DOS tools too (TIMES.EXE times the DOS runs); of
# it only the program as it ships (the default build type, stripped),
# ROTLINE.EXE, the DOS tools and the benchmark tool are built.
tree=build/bench-tree
cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROTLINE_TESTING=ON -DROTLINE_DOS=ON \
  >/dev/null
cmake --build "$tree" -j "$jobs" --target rotline_shipped rotline_exe dos_tool_times \
  dos_tool_probe rotbench >/dev/null

out=build/bench
mkdir -p "$out"
strip -o "$out/rotline" "$tree/rotline_shipped"
cp "$tree/rotbench" "$out/rotbench"
# The reference: no C library, no start files, its own entry and system calls.
gcc -O2 -Wall -Wextra -Werror -ffreestanding -fno-pie -no-pie -fno-stack-protector \
  -fno-asynchronous-unwind-tables -fno-tree-loop-distribute-patterns -static -nostdlib \
  -Wl,--build-id=none -Wl,-z,noseparate-code -s bench/rawref.c -o "$out/rawref"
tools="$tree/tests/dos/tools"

shm=$(mktemp -d /dev/shm/rotline-bench.XXXXXX)
rm -rf "$out/disk"
trap 'rm -rf "$shm" "$out/disk"' EXIT
"$out/rotbench" --rotline "$PWD/$out/rotline" --reference "$PWD/$out/rawref" \
  --script "$PWD/bench/rotate.sh" --shm "$shm" --disk "$PWD/$out/disk" \
  --rounds "$rounds" --results "$out/RESULTS.md" \
  --dos-exe "$PWD/$tree/ROTLINE.EXE" --dos-times "$PWD/$tools/TIMES.EXE" \
  --dos-idle "$PWD/$tools/PROBE.EXE"
if [ "$save" = yes ]; then
  notes=$(sed -n '/^## Notes/,$p' bench/RESULTS.md 2>/dev/null || true)
  { cat "$out/RESULTS.md"; [ -z "$notes" ] || printf '\n%s\n' "$notes"; } >bench/RESULTS.md
fi
