#!/usr/bin/env bash
# Runs ROTLINE.EXE under DOSBox without a window and ends with its exit code.
# DIR, which holds ROTLINE.EXE and ROTLINE.LST, becomes drive C: and the
# current directory; DOSRL is the value of RL the DOS program sees (C:\ by
# default, so STORE.DAT lies in DIR too).
#   usage: DOSRL='C:\DATA' dosbox-run.sh DIR [INDEX]
#
# DOSBox itself always ends with 0, and a redirection on a line of a batch file
# creates its file even when the line's IF is false. So the batch file asks
# IF ERRORLEVEL n (true for n and every code above it) from 255 down to 1 and
# jumps to a label that writes the code: only the one line that runs writes.
set -euo pipefail
dir=$(cd "${1:?usage: dosbox-run.sh DIR [INDEX]}" && pwd)
index=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{
  printf '@ECHO OFF\r\nSET RL=%s\r\nC:\r\nCD \\\r\nROTLINE %s\r\n' "${DOSRL:-C:\\}" "$index"
  for n in $(seq 255 -1 1); do
    printf 'IF ERRORLEVEL %d GOTO L%d\r\n' "$n" "$n"
  done
  for n in $(seq 0 255); do
    printf ':L%d\r\nECHO %d>D:\\RC.TXT\r\nGOTO END\r\n' "$n" "$n"
  done
  printf ':END\r\n'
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
if [ ! -s "$work/RC.TXT" ]; then
  echo "dosbox-run.sh: DOSBox ended without the program's exit code" >&2
  exit 125
fi
exit "$(tr -dc 0-9 <"$work/RC.TXT")"
