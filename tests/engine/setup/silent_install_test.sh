#!/usr/bin/env bash
# silent_install_test.sh <setup> <application> <sim dir> <command line program>
# The Linux build of the setup against a simulated machine: a silent install into a folder with
# blanks and one into the default folder, shortcuts and the installed-apps entry through the
# stand-in powershell.exe and reg.exe, then the uninstaller's silent removal.
set -euo pipefail
setup=$1; app=$2; sim=$3; cli=$4
fail() { echo "FAILED: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
machine="$work/machine"
"$sim/new-machine" default "$machine" >/dev/null
on() { "$sim/with-machine" "$machine" "$@"; }
KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmoor'
reg_value() {
  on reg.exe query "$KEY" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p" | head -n 1
}
folder_of() { on powershell.exe -NoProfile -Command "[Environment]::GetFolderPath('$1')" | tr -d '\r'; }
programs=$(folder_of Programs)
desktop=$(folder_of Desktop)
[ -n "$programs" ] && [ -n "$desktop" ] || fail "the machine has no Start-menu or desktop folder"

local_app_data=$(on printenv LOCALAPPDATA)
folder="$local_app_data/My Apps/Quill moor"
on "$setup" /S "/D=$folder" || fail "silent install exited with $?"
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
check DisplayIcon "$folder/Quillmoor.exe,0"
check InstallLocation "$folder"
check UninstallString "\"$folder/uninstall.exe\" /uninstall"
check QuietUninstallString "\"$folder/uninstall.exe\" /uninstall /S"
check NoModify 0x1
check NoRepair 0x1
check EstimatedSize "$(printf '0x%x' "$size")"

# The Start-menu shortcut, and no desktop shortcut.
link="$programs/Quillmoor.lnk"
[ -f "$link" ] || fail "no Start-menu shortcut in $programs"
[ ! -e "$desktop/Quillmoor.lnk" ] || fail "a desktop shortcut was made"
[ "$(jq -r .TargetPath "$link")" = "$folder/Quillmoor.exe" ] || fail "shortcut target: $(jq -r .TargetPath "$link")"
[ "$(jq -r .WorkingDirectory "$link")" = "$folder" ] || fail "shortcut folder: $(jq -r .WorkingDirectory "$link")"
[ "$(jq -r .IconLocation "$link")" = "$folder/Quillmoor.exe,0" ] || fail "shortcut icon"
[ "$(jq -r .Description "$link")" = "Copy, manage and boot your disks" ] || fail "shortcut description"

# Removal by the installed uninstaller, which also takes the application's own folder with the
# records of its disk copies.
mkdir -p "$local_app_data/Quillmoor/Copies"
echo '{}' > "$local_app_data/Quillmoor/Copies/5f0c2a.json"
on "$folder/uninstall.exe" /uninstall /S || fail "silent uninstall exited with $?"
[ ! -e "$local_app_data/Quillmoor" ] || fail "the application's own folder is still there"
[ ! -e "$folder/Quillmoor.exe" ] || fail "Quillmoor.exe is still there"
[ ! -e "$folder/quillmoor-cli.exe" ] || fail "quillmoor-cli.exe is still there"
[ ! -e "$link" ] || fail "the Start-menu shortcut is still there"
if on reg.exe query "$KEY" >/dev/null 2>&1; then fail "the installed-apps key is still there"; fi
for _ in $(seq 1 60); do [ -e "$folder" ] || break; sleep 0.5; done
[ ! -e "$folder" ] || fail "the install folder is still there: $(ls -A "$folder")"

# Without /D= the setup installs into %LOCALAPPDATA%\Programs\Quillmoor, and the entry's
# location is what the next run proposes and removes.
on "$setup" /S || fail "silent install into the default folder exited with $?"
default="$local_app_data/Programs/Quillmoor"
[ -f "$default/Quillmoor.exe" ] || fail "nothing in the default folder"
check InstallLocation "$default"
# The setup itself (not the installed uninstaller) removes the registered location.
on "$setup" /uninstall /S || fail "silent uninstall by the setup exited with $?"
[ ! -e "$default/Quillmoor.exe" ] || fail "the default install's Quillmoor.exe is still there"
for _ in $(seq 1 60); do [ -e "$default" ] || break; sleep 0.5; done
[ ! -e "$default" ] || fail "the default folder is still there"
echo "silent install and uninstall on a simulated machine: passed"
