#!/usr/bin/env bash
# atlas_screenshot.sh <rebuilds> <bootable_screenshot.sh> [its arguments...]
# Takes the screenshot and checks, from the window's own log, that its frame loop rebuilt the font
# atlas exactly <rebuilds> times after the first build (each build logs one "Font atlas:" line).
set -euo pipefail
rebuilds="$1"; shift
log="$(mktemp "${TMPDIR:-/tmp}/qm-atlas.XXXXXX")"
trap 'rm -f "$log"' EXIT
"$@" 2> >(tee "$log" >&2)
wait
builds=$(grep -c '^Font atlas:' "$log" || true)
grep '^Font atlas:' "$log" || true
if [ "$builds" -ne $((rebuilds + 1)) ]; then
  echo "expected $((rebuilds + 1)) font atlas builds, saw $builds" >&2
  exit 1
fi
