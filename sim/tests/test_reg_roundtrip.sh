#!/usr/bin/env bash
# reg.exe as the setup uses it: add the installed-apps values, read InstallLocation back from the
# REG_SZ line, delete the key. Output and exit codes as the real tool gives them.
source "$(dirname "$0")/lib.sh"
m=$(new_machine default)
KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmoor'
LONG='HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmoor'
folder='C:\Users\alex\AppData\Local\Programs\Quillmoor'

out=$(on "$m" reg.exe add "$KEY" /v InstallLocation /t REG_SZ /d "$folder" /f)
expect_eq "add: exit code" 0 "$?"
expect_eq "add: message" "The operation completed successfully." "$(tr -d '\r' <<<"$out")"
on "$m" reg.exe add "$KEY" /v UninstallString /t REG_SZ /d "\"$folder\\uninstall.exe\" /uninstall" /f >/dev/null
on "$m" reg.exe add "$KEY" /v NoModify /t REG_DWORD /d 1 /f >/dev/null
on "$m" reg.exe add "$KEY" /v EstimatedSize /t REG_DWORD /d 11102 /f >/dev/null
on "$m" reg.exe add "$KEY" /v InstallLocation /t REG_SZ /d "$folder" /f >/dev/null
expect_eq "add /f overwrites: still four values" 4 "$(jq --arg k "$LONG" '.registry[$k] | length' "$m/state.json")"

on "$m" reg.exe query "$KEY" /v InstallLocation >"$WORK/query.txt"
expect_eq "query: exit code" 0 "$?"
expect_eq "query: blank line, key, REG_SZ line, blank line (CRLF)" \
  "$(printf '\r\n%s\r\n    InstallLocation    REG_SZ    %s\r\n\r\n' "$LONG" "$folder" | od -c)" "$(od -c <"$WORK/query.txt")"
all=$(on "$m" reg.exe query "$KEY" | tr -d '\r')
expect_true "quoted data comes back intact" grep -qF "    UninstallString    REG_SZ    \"$folder\\uninstall.exe\" /uninstall" <<<"$all"
expect_true "REG_DWORD shown in hexadecimal" grep -qF "    EstimatedSize    REG_DWORD    0x2b5e" <<<"$all"
expect_true "value names match without regard to case" bash -c "'$SIM/with-machine' '$m' reg.exe query '$KEY' /v installlocation | grep -q REG_SZ"

out=$(on "$m" reg.exe delete "$KEY" /f)
expect_eq "delete: exit code" 0 "$?"
expect_eq "delete: message" "The operation completed successfully." "$(tr -d '\r' <<<"$out")"
on "$m" reg.exe query "$KEY" /v InstallLocation >"$WORK/out.txt" 2>"$WORK/err.txt"
expect_eq "query after delete: exit code" 1 "$?"
expect_eq "query after delete: nothing on standard output" "" "$(cat "$WORK/out.txt")"
expect_eq "query after delete: error text" "ERROR: The system was unable to find the specified registry key or value." "$(tr -d '\r' <"$WORK/err.txt")"
on "$m" reg.exe delete "$KEY" /f >/dev/null 2>&1
expect_eq "delete of a missing key: exit code 1" 1 "$?"
expect_true "the parent key is still there" bash -c "'$SIM/with-machine' '$m' reg.exe query 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall' >/dev/null"
finish
