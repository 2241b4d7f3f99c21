#!/usr/bin/env bash
# bootable_screenshot.sh <sim dir> <png_check> <machine> <out.png> <program> [args...]
# As screenshot.sh, on a fresh copy of the named simulated machine and in a window tall enough
# for the Make-bootable page's steps below the disk picker.
set -euo pipefail
sim="$1"; check="$2"; machine_name="$3"; out="$4"; shift 4
machine="$(mktemp -d "${TMPDIR:-/tmp}/qm-screen.XXXXXX")"
trap 'rm -rf "$machine"' EXIT
"$sim/new-machine" "$machine_name" "$machine" >/dev/null
rm -f "$out"
run=("$sim/with-machine" "$machine" "$@" --size 1240x1100 --screenshot "$out")
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "${run[@]}"
else
  "${run[@]}"
fi
"$check" "$out" 1240 1100
