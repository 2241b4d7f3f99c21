#!/usr/bin/env bash
# The renumber and unplug faults: Windows hands disk numbers out anew while each disk stays what
# it is, and a pulled disk is no longer listed.
source "$(dirname "$0")/lib.sh"
m=$(new_machine default)

disks() {
  ps "$m" 'Get-Disk | ForEach-Object { "{0}|{1}|{2}|{3}" -f $_.Number, $_.SerialNumber, $_.UniqueId, @(Get-Partition -DiskNumber $_.Number -ErrorAction SilentlyContinue).Count }' 2>&1 | tr -d '\r'
}
before=$(disks)
"$SIM/fault" "$m" renumber 1:2 2:1
after=$(disks)
# Each disk keeps its serial number, unique id and partitions under its new number.
swap() { sed -E 's/^1\|/X|/; s/^2\|/1|/; s/^X\|/2|/' <<<"$1" | sort; }
expect_eq "disks 1 and 2 swapped, each still itself" "$(swap "$before")" "$(sort <<<"$after")"
expect_eq "the stick is disk 1 now" "E0D55EA573F6F421A8B1042C" "$(grep '^1|' <<<"$after" | cut -d'|' -f2)"

# A move that would give two disks one number, or names no disk, changes nothing.
"$SIM/fault" "$m" renumber 1:3 2>/dev/null
expect_eq "two disks cannot share a number" "1" "$?"
"$SIM/fault" "$m" renumber 9:5 2>/dev/null
expect_eq "an unknown disk cannot move" "1" "$?"
expect_eq "nothing changed" "$after" "$(disks)"

# Partition numbers follow the offsets: removing the first partition of disk 2 renumbers the rest.
expect_eq "partition 2 of disk 2 before" "D" "$(ps "$m" '(Get-Partition -DiskNumber 2 -PartitionNumber 2).DriveLetter' | tr -d '\r')"
ps "$m" 'Remove-Partition -DiskNumber 2 -PartitionNumber 1 -Confirm:$false' >/dev/null 2>&1
expect_eq "the same partition is number 1 after" "D" "$(ps "$m" '(Get-Partition -DiskNumber 2 -PartitionNumber 1).DriveLetter' | tr -d '\r')"

"$SIM/fault" "$m" unplug 1
expect_eq "the stick is pulled out" "0,2,3,4" "$(ps "$m" '(Get-Disk | ForEach-Object { $_.Number }) -join ","' | tr -d '\r')"
"$SIM/fault" "$m" unplug 1 2>/dev/null
expect_eq "a disk that is not there cannot be pulled" "1" "$?"
finish
