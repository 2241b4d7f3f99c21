# Shared helpers for the stand-in Windows tools written in bash.
# Source it; it expects QUILLMOOR_SIM_MACHINE to name the machine folder.

SIM_DIR="${QUILLMOOR_SIM_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

sim_machine() {
  local m="${QUILLMOOR_SIM_MACHINE:-}"
  if [ -z "$m" ] || [ ! -f "$m/state.json" ]; then
    echo "The stand-in host has no machine: set QUILLMOOR_SIM_MACHINE to a machine folder." >&2
    return 1
  fi
  printf '%s\n' "$m"
}

# Reads state.json. Writers replace the file by rename, so a reader always sees a whole document.
sim_state() { cat "$QUILLMOOR_SIM_MACHINE/state.json"; }

# Runs jq over the state (read only): sim_query <jq args...>
sim_query() { jq "$@" "$QUILLMOOR_SIM_MACHINE/state.json"; }

# Changes the state under the machine's lock: sim_update <jq args...> (the filter gets the state
# and returns the new state). Several processes may change one machine at once; the lock file is
# separate from state.json because the rename replaces state.json's inode.
sim_update() {
  local m="$QUILLMOOR_SIM_MACHINE" tmp rc
  tmp="$m/.state.$$.$RANDOM.tmp"
  (
    flock 9
    if jq "$@" "$m/state.json" >"$tmp"; then
      mv -f "$tmp" "$m/state.json"
    else
      rm -f "$tmp"
      exit 1
    fi
  ) 9>"$m/state.lock"
  rc=$?
  return $rc
}

# Appends one record (a JSON object given as jq arguments) to .records[kind].
sim_record() {
  local kind="$1"; shift
  local obj
  obj=$(jq -cn "$@") || return 1
  sim_update --arg kind "$kind" --argjson rec "$obj" \
    '.records[$kind] = ((.records[$kind] // []) + [$rec + {time: (now | todate)}])'
}

sim_fault() { sim_query -r --arg k "$1" '.faults[$k] // empty | tostring'; }

# The volume directory behind a drive letter, when that letter belongs to a formatted volume.
sim_letter_dir() {
  local letter="${1^^}" rel
  rel=$(sim_query -r --arg l "$letter" '
    [.disks[].partitions[]? | select((.DriveLetter // "" | ascii_upcase) == $l)
       | .volume | select(. != null and (.FileSystem // "") != "") | .dir][0] // empty')
  [ -n "$rel" ] && printf '%s/%s\n' "$QUILLMOOR_SIM_MACHINE" "$rel"
}

# Turns a Windows path into the Linux path inside the machine:
#   X:\a\b           -> <volume dir of X>/a/b   (fails when X is not a formatted volume)
#   \\?\Volume{g}\a  -> <volume dir>/a
#   \\?\GLOBALROOT\Device\HarddiskVolumeShadowCopyN\a -> <shadow dir>/a
#   anything else    -> backslashes turned into slashes (Linux paths pass through)
sim_map_path() {
  local p="$1" base rest rel
  if [[ "$p" =~ ^([A-Za-z]):(.*)$ ]]; then
    base=$(sim_letter_dir "${BASH_REMATCH[1]}") || true
    [ -n "$base" ] || return 1
    rest="${BASH_REMATCH[2]//\\//}"
    rest="${rest#/}"
    if [ -n "$rest" ]; then printf '%s/%s\n' "$base" "$rest"; else printf '%s\n' "$base"; fi
    return 0
  fi
  if [[ "$p" =~ ^\\\\\?\\(Volume\{[0-9A-Fa-f-]+\})(.*)$ ]]; then
    local g="${BASH_REMATCH[1]#Volume}"
    rest="${BASH_REMATCH[2]//\\//}"; rest="${rest#/}"
    rel=$(sim_query -r --arg g "${g,,}" '
      [.disks[].partitions[]? | .volume | select(. != null and ((.Guid // "") | ascii_downcase) == $g) | .dir][0] // empty')
    [ -n "$rel" ] || return 1
    printf '%s/%s%s\n' "$QUILLMOOR_SIM_MACHINE" "$rel" "${rest:+/$rest}"
    return 0
  fi
  if [[ "$p" =~ ^\\\\\?\\GLOBALROOT\\Device\\(HarddiskVolumeShadowCopy[0-9]+)(.*)$ ]]; then
    local dev="${BASH_REMATCH[1]}"
    rest="${BASH_REMATCH[2]//\\//}"; rest="${rest#/}"
    rel=$(sim_query -r --arg d "$dev" '
      [.shadow_copies[]? | select(.DeviceObject | endswith("\\" + $d)) | .dir][0] // empty')
    [ -n "$rel" ] || return 1
    printf '%s/%s%s\n' "$QUILLMOOR_SIM_MACHINE" "$rel" "${rest:+/$rest}"
    return 0
  fi
  printf '%s\n' "${p//\\//}"
}

# Writes text as UTF-16LE with a byte order mark (as Windows tools write "Unicode" files).
sim_utf16() { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; }
