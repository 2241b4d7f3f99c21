# Points the environment at a simulated machine: source sim/env.sh <machine-dir>
# Sets exactly the variables listed in sim/README.md ("Environment of a machine"); a C++ test
# fixture can set the same variables itself instead of sourcing this file.
if [ $# -lt 1 ] || [ ! -f "$1/state.json" ]; then
  echo "usage: source sim/env.sh <machine-dir>   (a folder made by sim/new-machine)" >&2
  return 2 2>/dev/null || exit 2
fi
QUILLMOOR_SIM_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
QUILLMOOR_SIM_MACHINE="$(cd "$1" && pwd)"
export QUILLMOOR_SIM_DIR QUILLMOOR_SIM_MACHINE
IFS=$'\t' read -r __qm_drive __qm_sys __qm_user __qm_computer __qm_oemcp < <(jq -r '
  .system_drive as $c
  | [$c, ([.disks[].partitions[] | select(.DriveLetter == $c) | .volume.dir][0]), .user_name, .computer_name,
     (.oem_code_page // 65001)]
  | @tsv' "$QUILLMOOR_SIM_MACHINE/state.json")
export SystemDrive="$__qm_drive:"
export windir="$QUILLMOOR_SIM_MACHINE/$__qm_sys/Windows"
export SystemRoot="$windir"
export USERPROFILE="$QUILLMOOR_SIM_MACHINE/$__qm_sys/Users/$__qm_user"
export LOCALAPPDATA="$USERPROFILE/AppData/Local"
export APPDATA="$USERPROFILE/AppData/Roaming"
export TEMP="$LOCALAPPDATA/Temp"
export TMP="$TEMP"
export TMPDIR="$TEMP"
export USERNAME="$__qm_user"
export COMPUTERNAME="$__qm_computer"
# The console's OEM code page, in which console tools such as reg.exe write into pipes.
export QUILLMOOR_OEM_CODEPAGE="$__qm_oemcp"
case ":$PATH:" in
  *":$QUILLMOOR_SIM_DIR/bin:$windir/System32:"*) ;;
  *) export PATH="$QUILLMOOR_SIM_DIR/bin:$windir/System32:$PATH" ;;
esac
unset __qm_drive __qm_sys __qm_user __qm_computer __qm_oemcp
