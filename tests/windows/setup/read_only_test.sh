#!/usr/bin/env bash
# read_only_test.sh <wine-run> <setup.exe>
# A read-only Quillmoor.exe in the folder makes the silent install fail with exit code 1.
wine_run=$1; setup=$2
source "$(dirname "$0")/common.sh"

root_win='C:\qm-setup-tests\read-only'
root=$(unix_path "$root_win")
rm -rf "$root"; mkdir -p "$root/Q"
echo "old" > "$root/Q/Quillmoor.exe"
wine attrib +r "$root_win\\Q\\Quillmoor.exe"
# Wine keeps the read-only attribute in the file's permission bits, which root is not held to;
# as root the file is also made immutable, so that writing it is refused as on Windows.
immutable=
cleanup() { [ -z "$immutable" ] || chattr -i "$root/Q/Quillmoor.exe"; rm -rf "$root"; }
trap cleanup EXIT
if [ "$(id -u)" = 0 ]; then
  chattr +i "$root/Q/Quillmoor.exe" || { echo "chattr is not supported here: skipped"; exit 77; }
  immutable=1
fi
wine reg delete "$KEY" /f >/dev/null 2>&1 || true
set +e
wine "$setup" /S "/D=$root_win\\Q"
code=$?
set -e
[ "$code" = 1 ] || fail "exit code $code, expected 1"
[ "$(cat "$root/Q/Quillmoor.exe")" = old ] || fail "Quillmoor.exe was changed"
[ ! -e "$root/Q/uninstall.exe" ] || fail "the uninstaller was written after the failure"
if wine reg query "$KEY" >/dev/null 2>&1; then fail "the installed-apps key was written"; fi
echo "read-only application file: passed"
