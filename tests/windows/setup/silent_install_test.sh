#!/usr/bin/env bash
# silent_install_test.sh <wine-run> <setup.exe> <application.exe> <stand-in powershell.exe> <cli.exe>
# The MinGW setup under Wine: a silent install into a folder with blanks, then the installed
# uninstaller's silent removal.
wine_run=$1; setup=$2; app=$3; powershell=$4; cli=$5
source "$(dirname "$0")/common.sh"

root_win='C:\qm-setup-tests\silent'
root=$(unix_path "$root_win")
rm -rf "$root"; mkdir -p "$root/stage"
cp "$setup" "$root/stage/Quillmoor-Setup-1.01.exe"

# The stand-in lies in the system folder for this test, which is searched before Wine's own in
# WindowsPowerShell\v1.0. A second copy lies beside the setup, where a Downloads folder could hold
# a planted one: it must never run.
sys32=$(unix_path 'C:\windows\system32')
saved=$(mktemp -d)
if [ -e "$sys32/powershell.exe" ]; then cp "$sys32/powershell.exe" "$saved/powershell.exe"; fi
restore() {
  if [ -e "$saved/powershell.exe" ]; then cp "$saved/powershell.exe" "$sys32/powershell.exe"
  else rm -f "$sys32/powershell.exe"; fi
  rm -rf "$saved" "$sys32/powershell-calls.txt"
}
trap restore EXIT
cp "$powershell" "$sys32/powershell.exe"
# Wine prefers its own built-in powershell.exe to a file in the system folder unless told.
export QM_WINE_OVERRIDES="powershell.exe=n"
rm -f "$sys32/powershell-calls.txt"
cp "$powershell" "$root/stage/powershell.exe"
wine reg delete "$KEY" /f >/dev/null 2>&1 || true

folder_win="$root_win\\My Apps\\Quill moor"
folder=$(unix_path "$folder_win")
wine "$root_win\\stage\\Quillmoor-Setup-1.01.exe" /S "/D=$folder_win" || fail "silent install exited with $?"

cmp "$folder/Quillmoor.exe" "$app" || fail "Quillmoor.exe differs from the application build"
cmp "$folder/quillmoor-cli.exe" "$cli" || fail "quillmoor-cli.exe differs from the command line build"
cmp "$folder/uninstall.exe" "$setup" || fail "uninstall.exe differs from the setup"

size=$(( ($(stat -c %s "$setup") + $(stat -c %s "$app") + $(stat -c %s "$cli")) / 1024 ))
check() {
  local got; got=$(reg_value "$1")
  [ "$got" = "$2" ] || fail "$1 is '$got', expected '$2'"
}
check DisplayName Quillmoor
check DisplayVersion 1.01
check Publisher Quillmoor
check DisplayIcon "$folder_win\\Quillmoor.exe,0"
check InstallLocation "$folder_win"
check UninstallString "\"$folder_win\\uninstall.exe\" /uninstall"
check QuietUninstallString "\"$folder_win\\uninstall.exe\" /uninstall /S"
check NoModify 0x1
check NoRepair 0x1
check EstimatedSize "$(printf '0x%x' "$size")"

# A silent install makes the Start-menu shortcut and no desktop shortcut.
[ ! -e "$root/stage/powershell-calls.txt" ] || fail "the powershell.exe beside the setup ran"
calls="$sys32/powershell-calls.txt"
[ "$(grep -c -- '--call--' "$calls")" = 1 ] || fail "expected one PowerShell call"
grep -qF "GetFolderPath('Programs')) 'Quillmoor.lnk')" "$calls" || fail "no Start-menu shortcut"
! grep -qF "GetFolderPath('Desktop')) 'Quillmoor.lnk')" "$calls" || fail "a desktop shortcut was made"
grep -qF "\$s.TargetPath = '$folder_win\\Quillmoor.exe'" "$calls" || fail "wrong shortcut target"

wine "$folder_win\\uninstall.exe" /uninstall /S || fail "silent uninstall exited with $?"
[ ! -e "$folder/Quillmoor.exe" ] || fail "Quillmoor.exe is still there"
[ ! -e "$folder/quillmoor-cli.exe" ] || fail "quillmoor-cli.exe is still there"
if wine reg query "$KEY" >/dev/null 2>&1; then fail "the installed-apps key is still there"; fi
# cmd.exe removes the uninstaller and the folder about two seconds after the uninstaller ended.
for _ in $(seq 1 60); do [ -e "$folder" ] || break; sleep 0.5; done
[ ! -e "$folder" ] || fail "the install folder is still there: $(ls -A "$folder")"
rm -rf "$root"
echo "silent install and uninstall: passed"
