#!/usr/bin/env bash
# Writes a target file of one 6,331-byte record: version word 512 at byte 0,
# the text field (length byte at 1297, up to 60 characters from 1298) holding
# the text given, every other byte zero. An existing file is kept unless -f is
# given; the new file appears whole or not at all.
set -euo pipefail
export LC_ALL=C

usage() {
  echo "usage: make-store.sh [-f] FILE [TEXT]"
  echo "  Writes FILE, a target file of one record whose text field holds TEXT"
  echo "  (at most 60 characters; \"(no text yet)\" by default)."
  echo "  -f  replace FILE if it exists (without it, an existing FILE is kept)"
}

force=0
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help) usage; exit 0 ;;
    -f) force=1; shift ;;
    --) shift; break ;;
    -*) echo "make-store.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ -z "$1" ]; then
  usage >&2
  exit 2
fi
file=$1
# A name that reads as an option is a slip, never a file to make.
case $file in
  -*) echo "make-store.sh: $file looks like an option; name it ./$file" >&2; usage >&2; exit 2 ;;
esac
if [ -e "$file" ] && [ "$force" -eq 0 ]; then
  echo "make-store.sh: $file exists; it is kept (-f replaces it)" >&2
  exit 1
fi
text=${2:-(no text yet)}
text=${text:0:60}

# Written beside FILE first, then put in its place, so no reader ever meets a
# half-written record and a failed write leaves nothing behind.
dir=$(dirname -- "$file")
tmp=$(mktemp "$dir/.make-store.XXXXXX")
trap 'rm -f -- "$tmp"' EXIT
{
  printf '\000\002'
  head -c 1295 /dev/zero
  printf "\\$(printf '%03o' "${#text}")"
  printf '%s' "$text"
  head -c $((60 - ${#text})) /dev/zero
  head -c 4973 /dev/zero
} >"$tmp"
chmod "$(printf '%o' $((0666 & ~$(umask))))" "$tmp"
if [ "$force" -eq 1 ]; then
  mv -f -- "$tmp" "$file"
elif ! ln -- "$tmp" "$file" 2>/dev/null; then
  # Made by another meanwhile, or a file system without hard links.
  if [ -e "$file" ]; then
    echo "make-store.sh: $file exists; it is kept (-f replaces it)" >&2
    exit 1
  fi
  mv -n -- "$tmp" "$file"
fi
