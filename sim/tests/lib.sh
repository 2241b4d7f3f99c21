# Helpers for the stand-in host's tests (bash). Source it first.
set -uo pipefail
SIM="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QUILLMOOR_PWSH="${QUILLMOOR_PWSH:-/opt/quillmoor-deps/pwsh/pwsh}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/sim-test.XXXXXX")"
failures=0
# Commands a test adds (on_exit) run first, for example to stop a server it started.
exit_hooks=()
on_exit() { exit_hooks+=("$1"); }
trap 'for h in "${exit_hooks[@]}"; do eval "$h"; done
      if [ "$failures" = 0 ]; then rm -rf "$WORK"; else echo "(machines kept in $WORK)"; fi' EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
# expect_eq <what> <expected> <actual>
expect_eq() { if [ "$2" == "$3" ]; then pass "$1"; else fail "$1: expected [$2], got [$3]"; fi; }
# expect_true <what> <command...>
expect_true() { local what="$1"; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }
finish() { if [ "$failures" = 0 ]; then echo "all passed"; exit 0; else echo "$failures failed"; exit 1; fi; }

# new_machine <name> [description]: prints the folder of a fresh machine.
new_machine() {
  "$SIM/new-machine" "${2:-default}" "$WORK/$1" >/dev/null || { echo "new-machine failed" >&2; exit 1; }
  printf '%s\n' "$WORK/$1"
}
# on <machine> <program> [args...]
on() { local m="$1"; shift; "$SIM/with-machine" "$m" "$@"; }
# ps <machine> <script text>: runs the text with powershell.exe -Command as the program does.
ps() { on "$1" powershell.exe -NoProfile -NonInteractive -ExecutionPolicy Bypass -Command "$2"; }
# The directory of the volume of disk <n>, partition <k> (1-based, in offset order).
voldir() { printf '%s/%s\n' "$1" "$(jq -r --argjson n "$2" --argjson k "$3" '.disks[] | select(.Number == $n) | .partitions[$k - 1].volume.dir' "$1/state.json")"; }
state() { jq -r "$2" "$1/state.json"; }
