#!/usr/bin/env bash
# Cancel: taskkill /T /F /PID of a PowerShell that runs a slow robocopy ends both of them.
# The program starts each child in its own process group, as done here with setsid.
source "$(dirname "$0")/lib.sh"
m=$(new_machine default)
"$SIM/fault" "$m" slow-copy 3000

alive() { # pid: running (not gone, not a zombie)
  local st; st=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$st" ] && [ "$st" != Z ]
}
descendant_robocopy() { # pid of a robocopy below $1
  local p
  for p in $(pgrep -f 'tools/robocopy'); do
    local q=$p
    while [ -n "$q" ] && [ "$q" -gt 1 ]; do
      [ "$q" = "$1" ] && { echo "$p"; return 0; }
      q=$(awk '{ print $4 }' "/proc/$q/stat" 2>/dev/null)
    done
  done
  return 1
}

"$SIM/with-machine" "$m" setsid powershell.exe -NoProfile -NonInteractive -ExecutionPolicy Bypass -Command \
  "& (Join-Path \$env:windir 'System32\\robocopy.exe') 'D:\\' 'E:\\' /E /NFL /NDL; 'robocopy ended'" >"$WORK/out.txt" 2>&1 &
ps_pid=$!
robo=""
for _ in $(seq 600); do robo=$(descendant_robocopy "$ps_pid") && break; sleep 0.1; done
expect_true "robocopy runs below the PowerShell process" test -n "$robo"

start=$(date +%s%N)
on "$m" taskkill /T /F /PID "$ps_pid" >"$WORK/taskkill.txt"
expect_eq "taskkill exit code" 0 "$?"
for _ in $(seq 50); do alive "$ps_pid" || alive "$robo" || break; sleep 0.1; done
ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "both ended after ${ms} ms"
if alive "$ps_pid"; then fail "PowerShell ended"; else pass "PowerShell ended"; fi
if alive "${robo:-0}"; then fail "robocopy ended"; else pass "robocopy ended"; fi
expect_true "taskkill reported the processes" grep -q "SUCCESS: The process with PID $ps_pid" "$WORK/taskkill.txt"
expect_true "the copy never finished" bash -c "! grep -q 'robocopy ended' '$WORK/out.txt'"
wait "$ps_pid" 2>/dev/null

on "$m" taskkill /T /F /PID 999999 2>"$WORK/err.txt"
expect_eq "unknown process: exit code 128" 128 "$?"
expect_eq "unknown process: message" 'ERROR: The process "999999" not found.' "$(tr -d '\r' <"$WORK/err.txt")"
finish
