#!/usr/bin/env bash
# screenshot.sh <sim dir> <png_check> <out.png> <program> [args...]
# Runs a window program against a fresh copy of the simulated default machine with --screenshot,
# then checks the picture: the window's default size, or the one a "--size WxH" argument gives.
# Uses a virtual display when there is none.
set -euo pipefail
sim="$1"; check="$2"; out="$3"; shift 3
machine="$(mktemp -d "${TMPDIR:-/tmp}/qm-screen.XXXXXX")"
trap 'rm -rf "$machine"' EXIT
"$sim/new-machine" default "$machine" >/dev/null
rm -f "$out"
run=("$sim/with-machine" "$machine" "$@" --screenshot "$out")
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" "${run[@]}"
else
  "${run[@]}"
fi
width=1240 height=820
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  if [ "${args[i]}" = "--size" ]; then
    width="${args[i+1]%%x*}" height="${args[i+1]#*x}"
    break
  fi
done
"$check" "$out" "$width" "$height"
