#!/usr/bin/env bash
# in_machine.sh <sim-dir> <program> [args...]: runs a program against a fresh default simulated
# machine (sim/with-machine), which is removed afterwards.
set -euo pipefail
sim="$1"; shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$sim/new-machine" default "$dir/machine" >/dev/null
"$sim/with-machine" "$dir/machine" "$@"
