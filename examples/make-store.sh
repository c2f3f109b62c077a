#!/usr/bin/env bash
# Writes a target file of one 6,331-byte record: version word 512 at byte 0,
# the text field (length byte at 1297, up to 60 characters from 1298) holding
# the text given, every other byte zero.
#   usage: make-store.sh FILE [TEXT]
set -euo pipefail
export LC_ALL=C
file=${1:?usage: make-store.sh FILE [TEXT]}
text=${2:-(no text yet)}
text=${text:0:60}
{
  printf '\000\002'
  head -c 1295 /dev/zero
  printf "\\$(printf '%03o' "${#text}")"
  printf '%s' "$text"
  head -c $((60 - ${#text})) /dev/zero
  head -c 4973 /dev/zero
} >"$file"
