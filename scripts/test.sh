#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: once plain (build/test),
# then the README's demo (scripts/demo.sh, in a directory of its own), then the
# libFuzzer targets for a bounded number of inputs, then under AddressSanitizer
# and UBSan (build/asan).
#
# Each tree shows its progress on a line or two: a dot for each test passed,
# an s for each skipped, an F for each failed. What failed is shown with its output; everything a
# tree printed is in build/<tree>/test.log. The last lines are each tree's
# ctest summary, then the whole count, "N passed, N failed". The exit code is
# non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/trees.sh
./scripts/setup.sh || exit 1
RunAsTheClonesOwner "$@"
CheckTreesAreMine
# JOBS: how many jobs build and test at once (default: every CPU).
jobs=${JOBS:-$(nproc)}
passed=0
failed=0
summary=()

# A dot for each test that passed, an s for one skipped and an F for one that
# failed, as ctest reports them.
progress() {
  awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
         printf("%s", /Passed/ ? "." : /Skipped/ ? "s" : "F"); fflush() }
       END { print "" }'
}

# The output of each failed test in a ctest log: its result line and what
# follows it up to the next test's line.
failures() {
  awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { show = !/Passed|Skipped/ }
       /^ *Start +[0-9]+: / { show = 0 }
       /^[0-9]+% tests passed/ { show = 0 }
       show' "$1"
}

# run_tree NAME CMAKE-OPTIONS...
run_tree() {
  local tree=build/$1
  shift
  local log=$tree/test.log
  mkdir -p "$tree"
  : >"$log"
  echo "== $tree: building"
  if ! { cmake -S . -B "$tree" "$@" && cmake --build "$tree" -j "$jobs"; } >>"$log" 2>&1; then
    grep -E -A3 'error:|Error [0-9]+|CMake Error' "$log" | head -60
    summary+=("$tree: the build failed (log: $log)")
    failed=$((failed + 1))
    return
  fi
  echo "== $tree: testing"
  ctest --test-dir "$tree" --output-on-failure -j "$jobs" 2>&1 | tee -a "$log" | progress
  local total
  total=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$total" ]; then
    summary+=("$tree: ctest gave no summary (log: $log)")
    failed=$((failed + 1))
    return
  fi
  local bad all
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$total")
  all=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$total")
  if [ "$bad" -gt 0 ]; then
    echo "== $tree: what failed"
    failures "$log"
    summary+=("$tree" "$total" "$(sed -n '/The following tests FAILED:/,$p' "$log")")
  else
    summary+=("$tree" "$total")
  fi
  passed=$((passed + all - bad))
  failed=$((failed + bad))
}

run_tree test -DROTLINE_TESTING=ON

echo "== build/demo: scripts/demo.sh"
demo_log=build/demo/test.log
rm -rf build/demo
mkdir -p build/demo
if DEMO_DIR=build/demo/run ./scripts/demo.sh >"$demo_log" 2>&1; then
  passed=$((passed + 1))
  summary+=("build/demo: the demo passed")
else
  grep -E '^demo:|error:|Error [0-9]+|CMake Error' "$demo_log" | head -20
  failed=$((failed + 1))
  summary+=("build/demo: the demo FAILED (log: $demo_log)")
fi

echo "== build/fuzz: the libFuzzer targets, a bounded number of inputs each"
mkdir -p build/fuzz
fuzz_log=build/fuzz/test.log
./fuzz/run.sh --smoke >"$fuzz_log" 2>&1
cat "$fuzz_log"
fuzz_passed=$(grep -cE '^fuzz [a-z]+: Done' "$fuzz_log")
fuzz_failed=$(grep -cE '^fuzz [a-z]+: FAILED' "$fuzz_log")
if [ "$fuzz_passed" -eq 0 ] && [ "$fuzz_failed" -eq 0 ]; then
  fuzz_failed=1
fi
passed=$((passed + fuzz_passed))
failed=$((failed + fuzz_failed))
summary+=("build/fuzz: $fuzz_passed targets passed, $fuzz_failed failed")

# The DOS and Windows programs are not hosted code: the sanitizer tree leaves them out.
run_tree asan -DROTLINE_TESTING=ON -DROTLINE_SANITIZE=ON -DROTLINE_DOS=OFF -DROTLINE_WIN64=OFF

echo "== summary"
printf '%s\n' "${summary[@]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
