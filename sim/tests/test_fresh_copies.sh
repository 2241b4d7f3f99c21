#!/usr/bin/env bash
# Two fresh copies of one machine never share state: changing one (disks, files, registry,
# faults) leaves the other exactly as new. Every shipped machine description also builds.
source "$(dirname "$0")/lib.sh"
a=$(new_machine a default)
b=$(new_machine b default)
before=$(jq -S 'del(.. | .time?)' "$b/state.json"); files_before=$(cd "$b" && find . -type f -print0 | sort -z | xargs -0 md5sum)

ps "$a" 'Get-Partition -DriveLetter D | Format-Volume -FileSystem exFAT -Force -Confirm:$false | Out-Null
         Set-Content -LiteralPath "E:\only-in-a.txt" -Value a
         Clear-Disk -Number 2 -RemoveData -RemoveOEM -Confirm:$false' >/dev/null
on "$a" reg.exe add 'HKCU\Software\OnlyInA' /v x /d 1 /f >/dev/null
"$SIM/fault" "$a" robocopy-exit 8
expect_eq "machine a changed" "exFAT|RAW|8" "$(state "$a" '"\(.disks[1].partitions[1].volume.FileSystem)|\(.disks[2].PartitionStyle)|\(.faults.robocopy_exit)"')"
expect_eq "machine b's state is untouched" "$before" "$(jq -S 'del(.. | .time?)' "$b/state.json")"
expect_eq "machine b's files are untouched" "$files_before" "$(cd "$b" && find . -type f -print0 | sort -z | xargs -0 md5sum)"
expect_true "b's tools run against b, even when called by path" \
  bash -c "QUILLMOOR_SIM_MACHINE='$b' '$(voldir "$b" 0 3)/Windows/System32/robocopy.exe' 'E:\\' '$WORK/copy-of-b' /E >/dev/null; test -f '$WORK/copy-of-b/Installers/setup-notes.txt'"

for desc in "$SIM"/machines/*.json; do
  name=$(basename "$desc" .json)
  m=$(new_machine "desc-$name" "$desc")
  sysdir=$(state "$m" '.system_drive as $c | [.disks[].partitions[] | select(.DriveLetter == $c) | .volume.dir][0]')
  expect_true "$name builds, with Windows on the system drive" test -f "$m/$sysdir/Windows/System32/kernel32.dll"
  expect_eq "$name: no letter used twice" "" "$(state "$m" '[.disks[].partitions[].DriveLetter | select(. != "")] | group_by(.)[] | select(length > 1) | .[0]')"
done
finish
