#!/usr/bin/env bash
# wine_screenshot.sh <wine-run> <setup.exe> <out.png> [more setup arguments]
# Runs the setup's screenshot mode under Wine, the file named by its Windows path.
set -euo pipefail
wine_run=$1; setup=$2; out=$3; shift 3
touch "$out"
win_out=$("$wine_run" winepath -w "$out" | tr -d '\r')
rm -f "$out"
exec "$wine_run" "$setup" "$@" --screenshot "$win_out"
