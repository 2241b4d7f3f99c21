#!/usr/bin/env bash
# wine_machine_test.sh <repo> <Quillmoor.exe> <windows_wine_machine_tests.exe> <png_check> <work-dir>
# The MinGW build under Wine against the simulated default machine, through sim/wine-machine: the
# window's picture once it has listed the machine, then the window tests (listing, a label
# change, Cancel of a slow copy). Afterwards the machine must hold the new label, every PowerShell
# the bridge started must have ended, and no process of the machine may be left.
set -euo pipefail
repo=$1; app=$2; tests=$3; check=$4; work=$5
fail() { echo "FAILED: $*" >&2; exit 1; }
rm -rf "$work"; mkdir -p "$work"
machine="$work/pc"
# D: keeps its few files and 1 GB besides, so the copy fits the stick; the user's folder holds a
# blank and an apostrophe.
jq '.user_name = "O'"'"'Hara Test" | .disks[1].partitions[1].volume.extra_used = 1073741824' \
  "$repo/sim/machines/default.json" > "$work/machine.json"
"$repo/sim/new-machine" "$work/machine.json" "$machine" >/dev/null
# robocopy waits 2 s before each file, so the copy is still running when Cancel is clicked.
"$repo/sim/fault" "$machine" slow-copy 2000
export QUILLMOOR_BRIDGE_LOG="$work/bridge.log"
run() { "$repo/sim/wine-machine" --prefix "$work/prefix" "$machine" "$@"; }

run "$tests"
shot="$work/machine-wine.png"
run "$app" --size 1200x800 --screenshot "Z:$(tr '/' '\\' <<<"$shot")"
"$check" "$shot" 1200 800

label=$(jq -r '.disks[1].partitions[1].volume.FileSystemLabel' "$machine/state.json")
[ "$label" = "O'Hara's \"files\"" ] || fail "the machine's D: is labelled <$label>"
started=$(grep -c ' started: ' "$QUILLMOOR_BRIDGE_LOG" || true)
ended=$(grep -c ' ended with ' "$QUILLMOOR_BRIDGE_LOG" || true)
[ "$started" -gt 0 ] && [ "$started" = "$ended" ] || fail "the bridge started $started runs and saw $ended end"
grep -q 'the Windows process went away; ending group' "$QUILLMOOR_BRIDGE_LOG" ||
  fail "the cancelled job's PowerShell was never ended by the bridge"
! grep -q 'still running' "$QUILLMOOR_BRIDGE_LOG" || fail "a PowerShell outlived its Windows process"
for environ in /proc/[0-9]*/environ; do
  if tr '\0' '\n' < "$environ" 2>/dev/null | grep -qxF "QUILLMOOR_SIM_MACHINE=$machine"; then
    fail "process ${environ//[^0-9]/} of the machine is still running"
  fi
done
echo "The Windows build listed, relabelled and cancelled on the simulated machine."
