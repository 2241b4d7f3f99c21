# Helpers for the setup's tests under Wine. Sourced with: wine_run=<scripts/wine-run>.
set -euo pipefail
wine() { "$wine_run" "$@"; }
# The Unix path of a Windows path in the test prefix.
unix_path() { wine winepath -u "$1" | tr -d '\r'; }
KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmoor'
fail() { echo "FAILED: $*" >&2; exit 1; }
# The data of one value as wine's reg.exe prints it, or nothing.
reg_value() {
  wine reg query "$KEY" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p" | head -n 1
}
