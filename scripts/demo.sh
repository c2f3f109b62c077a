#!/usr/bin/env bash
# Builds rotline, sets up demo/ from examples/ and runs the program a few times
# there, showing each screen and the text field it left in the target file.
# Each run must end with exit code 0 and leave the line it should in the text
# field; the script ends non-zero when one does not.
#   usage: scripts/demo.sh [RUNS]
# DEMO_DIR names another directory to set up instead of demo/; it must not
# exist yet or be empty (the test command gives one of its own).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
. scripts/trees.sh

./scripts/setup.sh
RunAsTheClonesOwner "$@"
CheckTreesAreMine
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DROTLINE_DOS=OFF >/dev/null
cmake --build build/release --target rotline -j "$(nproc)" >/dev/null

if [ -n "${DEMO_DIR:-}" ]; then
  mkdir -p "$DEMO_DIR"
  demo=$(cd "$DEMO_DIR" && pwd)
  if [ -n "$(ls -A "$demo")" ]; then
    echo "demo: $demo is not empty" >&2
    exit 1
  fi
else
  demo=$PWD/demo
  rm -rf "$demo"
  mkdir -p "$demo"
fi
cp examples/ROTLINE.LST "$demo/"
examples/make-store.sh "$demo/STORE.DAT"
cp build/release/rotline "$demo/"

text_field() {
  local len
  len=$(od -An -tu1 -j1297 -N1 "$demo/STORE.DAT" | tr -d ' ')
  dd if="$demo/STORE.DAT" bs=1 skip=1298 count="$len" status=none
}

# The lines a run may write: not empty, not begun by ";" or a blank, at most
# 60 characters, without trailing blanks. (The example list holds no tab or
# control character, which the program would show otherwise.)
mapfile -t usable < <(sed 's/\r$//' "$demo/ROTLINE.LST" | grep -v -e '^$' -e '^[; ]' |
  cut -c1-60 | sed 's/[[:space:]]*$//')

echo "demo directory: $demo"
echo "list file:"
sed 's/\r$//; s/^/    | /' "$demo/ROTLINE.LST"
echo "text field of STORE.DAT before the first run: \"$(text_field)\""
echo "A fresh copy of the program holds the index 2, so its first run writes the second"
echo "usable line; after the last one it starts again at the first."

cd "$demo"
wrong=0
for run in $(seq 1 "$runs"); do
  echo
  echo "=== run $run: RL=$demo ./rotline"
  status=0
  # Standard output is no terminal here, so the screen comes as plain text;
  # its blank rows at the end go with the trailing line ends.
  screen=$(RL=$demo ./rotline | sed 's/[[:space:]]*$//') || status=$?
  printf '%s\n' "$screen" | sed 's/^/    | /'
  field=$(text_field)
  echo "exit code $status; text field of STORE.DAT now: \"$field\""
  expected=${usable[$((run % ${#usable[@]}))]}
  if [ "$status" -ne 0 ] || [ "$field" != "$expected" ]; then
    echo "demo: run $run should have ended with exit code 0 and \"$expected\"" >&2
    wrong=1
  fi
done
exit "$wrong"
