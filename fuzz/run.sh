#!/usr/bin/env bash
# The libFuzzer targets: the argument parser, the list reader with line
# selection, CleanLine, and the whole run on an arbitrary list. They are built
# by clang in build/fuzz with the test hooks, AddressSanitizer and UBSan.
#
#   ./fuzz/run.sh [SECONDS]   each target for SECONDS (default 300); what they
#                             find is kept in build/fuzz/corpus/<target>
#   ./fuzz/run.sh --smoke     each target for a bounded number of inputs from
#                             the seeds alone (what scripts/test.sh runs)
#
# A failing input is saved as build/fuzz/artifacts/<target>-crash-*; run it
# again with build/fuzz/fuzz/fuzz_<target> <file>. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
smoke=no
seconds=300
case "${1:-}" in
  --smoke) smoke=yes ;;
  "") ;;
  *[!0-9]*) echo "usage: $0 [SECONDS | --smoke]" >&2; exit 2 ;;
  *) seconds=$1 ;;
esac

tree=build/fuzz
cmake -S . -B "$tree" -DCMAKE_CXX_COMPILER=clang++ -DROTLINE_TESTING=ON -DROTLINE_SANITIZE=ON \
  -DROTLINE_DOS=OFF -DROTLINE_FUZZ=ON >/dev/null
cmake --build "$tree" -j "$(nproc)" --target fuzz_targets >/dev/null

root=$PWD
artifacts=$root/$tree/artifacts
mkdir -p "$artifacts"
failed=0
for target in argument list cleanline run; do
  seeds=$root/fuzz/corpus/$target
  log=$root/$tree/$target.log
  if [ "$smoke" = yes ]; then
    corpus=$(mktemp -d)
    # The two whole-run targets cost a run of the program per input.
    case $target in
      list | run) runs=3000 ;;
      *) runs=200000 ;;
    esac
    limits=(-runs=$runs -max_total_time=60 -seed=1)
  else
    corpus=$root/$tree/corpus/$target
    mkdir -p "$corpus"
    limits=(-max_total_time="$seconds")
  fi
  if "$root/$tree/fuzz/fuzz_$target" "${limits[@]}" -artifact_prefix="$artifacts/$target-" \
    "$corpus" "$seeds" >"$log" 2>&1; then
    echo "fuzz $target: $(grep -E '^Done [0-9]+ runs' "$log" || echo done)"
  else
    echo "fuzz $target: FAILED (log: $log)"
    grep -E '^\*\*\* rotline fuzz|ERROR:|SUMMARY:|Test unit written' "$log" | head -5
    failed=1
  fi
  if [ "$smoke" = yes ]; then
    rm -rf "$corpus"
  fi
done
exit "$failed"
