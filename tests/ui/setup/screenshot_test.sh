#!/usr/bin/env bash
# screenshot_test.sh <out.png> <checker> <checker colours...> -- <setup command...>
# Runs the setup's screenshot mode (the command gets "--screenshot <file>" appended by the caller)
# and checks the picture. Needs a display; without one the test is skipped (77).
set -euo pipefail
out=$1; checker=$2; shift 2
colours=()
while [ "$1" != "--" ]; do colours+=("$1"); shift; done
shift
if [ -z "${DISPLAY:-}" ]; then echo "no display: skipped"; exit 77; fi
rm -f "$out"
# The window closes by itself after its 60th frame.
timeout 120 "$@"
[ -f "$out" ] || { echo "no screenshot was written to $out" >&2; exit 1; }
"$checker" "$out" 620 420 "${colours[@]}"
