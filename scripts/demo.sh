#!/usr/bin/env bash
# Builds rotline, sets up demo/ from examples/ and runs the program a few times
# there, showing each screen and the text field it left in the target file.
#   usage: scripts/demo.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}

./scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DROTLINE_DOS=OFF >/dev/null
cmake --build build/release --target rotline -j "$(nproc)" >/dev/null

demo=$PWD/demo
rm -rf "$demo"
mkdir -p "$demo"
cp examples/ROTLINE.LST "$demo/"
examples/make-store.sh "$demo/STORE.DAT"
cp build/release/rotline "$demo/"

text_field() {
  local len
  len=$(od -An -tu1 -j1297 -N1 "$demo/STORE.DAT" | tr -d ' ')
  dd if="$demo/STORE.DAT" bs=1 skip=1298 count="$len" status=none
}

echo "demo directory: $demo"
echo "list file:"
sed 's/\r$//; s/^/    | /' "$demo/ROTLINE.LST"
echo "text field of STORE.DAT before the first run: \"$(text_field)\""
echo "A fresh copy of the program holds the index 2, so its first run writes the second"
echo "usable line; after the last one it starts again at the first."

cd "$demo"
for run in $(seq 1 "$runs"); do
  echo
  echo "=== run $run: RL=$demo ./rotline"
  status=0
  # Standard output is no terminal here, so the screen comes as plain text;
  # its blank rows at the end go with the trailing line ends.
  screen=$(RL=$demo ./rotline | sed 's/[[:space:]]*$//') || status=$?
  printf '%s\n' "$screen" | sed 's/^/    | /'
  echo "exit code $status; text field of STORE.DAT now: \"$(text_field)\""
done
