#!/usr/bin/env bash
# wine_about_test.sh <wine-run> <Quillmoor.exe> <png_check> <out.png>
# Runs the MinGW build under Wine with "--page about --screenshot" and checks the picture. Wine
# has no PowerShell, so the listing fails and the window shows that in its status bar.
# The size is given so that the window fits even a Wine desktop that was set up without a display
# (1024 x 768, as when a Wine program of an earlier test started its server outside Xvfb).
set -euo pipefail
wine_run=$1; app=$2; check=$3; out=$4
mkdir -p "$(dirname "$out")"
rm -f "$out"
# Wine's Z: drive is the root of the file system. (Asking winepath would start Wine outside the
# virtual display.)
win_out="Z:$(realpath -m "$out" | tr '/' '\\')"
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" "$wine_run" "$app" --page about --size 1000x700 --screenshot "$win_out"
else
  "$wine_run" "$app" --page about --size 1000x700 --screenshot "$win_out"
fi
"$check" "$out" 1000 700
