#!/usr/bin/env bash
# Runs ROTLINE.EXE under DOSBox without a window, prints the screen it left as
# text and ends with its exit code. DIR, which holds ROTLINE.EXE and
# ROTLINE.LST, becomes drive C: and the current directory; DOSRL is the value
# of RL the DOS program sees (C:\ when DOSRL is not set, so STORE.DAT lies in
# DIR too; DOSRL= , set and empty, runs it with RL not set).
#   usage: [DOSRL='C:\DATA'] dosbox-run.sh DIR [INDEX]
#
# DOSBox itself always ends with 0, and a redirection on a line of a batch file
# creates its file even when the line's IF is false. So the batch file asks
# IF ERRORLEVEL n (true for n and every code above it) from 255 down to 1 and
# jumps to a label that writes the code: only the one line that runs writes.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ "${1#-}" != "$1" ]; then
  echo "usage: [DOSRL='C:\DATA'] dosbox-run.sh DIR [INDEX]" >&2
  exit 2
fi
dir=$(cd "$1" && pwd)
index=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A small DOS program that saves the text screen, D:\SCREEN.BIN: its columns
# and rows (a byte each), then each cell's character and attribute, from the
# segment of the current mode (B000h for mode 7, else B800h).
base64 -d >"$work/SAVESCR.COM" <<'COM'
akAHJqBKAKJyASaghAD+wDwBdwKwGaJzAfYmcgHR4KN0AbsAuCaAPkkAB3UDuwCwiR52AbQ8Mcm6
ZAHNIXIgicO0QLkCALpyAc0hiw50AR6OHnYBMdK0QM0hH7Q+zSG4AEzNIUQ6XFNDUkVFTi5CSU4A
AAAAAAAA
COM

# "SET RL=" with nothing after it removes the variable.
{
  printf '@ECHO OFF\r\nSET RL=%s\r\nC:\r\nCD \\\r\nCLS\r\nROTLINE %s\r\n' \
    "${DOSRL-C:\\}" "$index"
  for n in $(seq 255 -1 1); do
    printf 'IF ERRORLEVEL %d GOTO L%d\r\n' "$n" "$n"
  done
  for n in $(seq 0 255); do
    printf ':L%d\r\nECHO %d>D:\\RC.TXT\r\nGOTO END\r\n' "$n" "$n"
  done
  printf ':END\r\nD:\\SAVESCR.COM\r\n'
} >"$work/RUNROT.BAT"

cat >"$work/dosbox.conf" <<CONF
[sdl]
fullscreen=false
[dosbox]
machine=svga_s3
[cpu]
core=normal
cputype=386
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$dir"
mount d "$work"
call D:\\RUNROT.BAT
exit
CONF

# DOSBox keeps its own settings under HOME: a home of its own for this run.
HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout 60 dosbox -conf "$work/dosbox.conf" >/dev/null 2>&1 || true
# The screen as text: each row's characters from code page 437, without the
# blanks at its end, and without the blank rows below the last one written.
if [ -s "$work/SCREEN.BIN" ]; then
  od -An -v -tu1 "$work/SCREEN.BIN" | LC_ALL=C awk '
    { for (i = 1; i <= NF; i++) byte[n++] = $i }
    END {
      columns = byte[0]; rows = byte[1]; last = 0
      for (r = 0; r < rows; r++) {
        line = ""
        for (c = 0; c < columns; c++) {
          ch = byte[2 + 2 * (r * columns + c)]
          line = line sprintf("%c", ch < 32 ? 32 : ch)
        }
        sub(/ +$/, "", line)
        text[r] = line
        if (line != "") last = r + 1
      }
      for (r = 0; r < last; r++) print text[r]
    }' | iconv -f CP437 -t UTF-8
fi
if [ ! -s "$work/RC.TXT" ]; then
  echo "dosbox-run.sh: DOSBox ended without the program's exit code" >&2
  exit 125
fi
exit "$(tr -dc 0-9 <"$work/RC.TXT")"
