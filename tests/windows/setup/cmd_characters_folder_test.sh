#!/usr/bin/env bash
# cmd_characters_folder_test.sh <wine-run> <setup.exe>
# A folder whose name holds cmd.exe's operators and a %VARIABLE% is removed by the uninstaller's
# cmd.exe, and nothing else runs: the folder the name's "mkdir" would make (in cmd's working
# folder, the temporary folder) must not appear.
wine_run=$1; setup=$2
source "$(dirname "$0")/common.sh"

root_win='C:\qm-setup-tests\special'
root=$(unix_path "$root_win")
rm -rf "$root"; mkdir -p "$root"
folder_win="$root_win\\Tom & Jerry (x86) ^ 100%PATH% & mkdir qm-pwned & x"
temp=$(unix_path "$(wine cmd /c echo %TEMP% | tr -d '\r')")
rm -rf "$temp/qm-pwned"
folder=$(unix_path "$folder_win")
wine "$setup" /S "/D=$folder_win" || fail "silent install exited with $?"
[ -f "$folder/uninstall.exe" ] || fail "nothing installed in $folder"
wine "$folder_win\\uninstall.exe" /uninstall /S || fail "silent uninstall exited with $?"
for _ in $(seq 1 60); do [ -e "$folder" ] || break; sleep 0.5; done
[ ! -e "$folder" ] || fail "the install folder is still there"
[ -z "$(ls -A "$root")" ] || fail "something else appeared: $(ls -A "$root")"
[ ! -e "$temp/qm-pwned" ] || fail "a command from the folder's name was run"
wine reg delete "$KEY" /f >/dev/null 2>&1 || true
rm -rf "$root"
echo "special folder: passed"
