#!/usr/bin/env bash
# The program's disk listing path: -EncodedCommand of Get-Disk | ConvertTo-Json gives the default
# machine's five disks with Windows' property names and value shapes; partitions and volumes too.
source "$(dirname "$0")/lib.sh"
m=$(new_machine default)

enc=$(printf '%s' 'Get-Disk | ConvertTo-Json' | iconv -t UTF-16LE | base64 -w0)
json=$(on "$m" powershell.exe -NoProfile -NonInteractive -ExecutionPolicy Bypass -EncodedCommand "$enc")
expect_eq "powershell.exe exit code" 0 "$?"
expect_eq "five disks, by number" "0 1 2 3 4" "$(jq -r '[.[].Number] | map(tostring) | join(" ")' <<<"$json")"
for key in Number FriendlyName Model SerialNumber Size AllocatedSize LargestFreeExtent PartitionStyle BusType \
           HealthStatus OperationalStatus IsBoot IsSystem IsOffline IsReadOnly LogicalSectorSize PhysicalSectorSize \
           Guid Signature Location; do
  expect_eq "every disk has $key" 5 "$(jq --arg k "$key" '[.[] | select(has($k))] | length' <<<"$json")"
done
expect_eq "system disk" "KINGSTON OM8PDP3512B-A01|GPT|NVMe|512110190592|true|true|Online|0026_B768_5D25_0F85." \
  "$(jq -r '.[0] | [.FriendlyName, .PartitionStyle, .BusType, .Size, .IsBoot, .IsSystem, .OperationalStatus, .SerialNumber] | join("|")' <<<"$json")"
expect_eq "GPT disk GUID keeps its braces" true "$(jq '.[0].Guid | test("^\\{[0-9a-f-]{36}\\}$")' <<<"$json")"
expect_eq "USB stick: MBR with a signature and no GUID" "MBR|USB|2887514345|null" "$(jq -r '.[2] | [.PartitionStyle, .BusType, .Signature, .Guid] | map(tostring) | join("|")' <<<"$json")"
expect_eq "new RAW disk reports LargestFreeExtent 0" "RAW|2000398934016|0|4096" "$(jq -r '.[3] | [.PartitionStyle, .Size, .LargestFreeExtent, .PhysicalSectorSize] | map(tostring) | join("|")' <<<"$json")"
expect_eq "empty card reader" "0|No Media|RAW" "$(jq -r '.[4] | [.Size, .OperationalStatus, .PartitionStyle] | map(tostring) | join("|")' <<<"$json")"
expect_eq "model keeps trailing blanks" "SD/MMC          " "$(jq -r '.[4].Model' <<<"$json")"
expect_eq "allocated size is the sum of the partitions" true "$(jq '.[0].AllocatedSize == (272629760 + 16777216 + 510740414464 + 1073741824)' <<<"$json")"

# Partitions and volumes as the inventory reads them.
out=$(ps "$m" '
  $p = Get-Partition -DiskNumber 0
  $p | ForEach-Object { "{0}|{1}|{2}|{3}|{4}" -f $_.PartitionNumber, [int][char]$_.DriveLetter, $_.Type, $_.GptType, ($_.AccessPaths -join ",") }
  $u = Get-Partition -DiskNumber 2 -PartitionNumber 1
  "usb|$($u.MbrType)|$($null -eq $u.GptType)|$($u.Type)"
  $v = Get-Partition -DiskNumber 1 -PartitionNumber 2 | Get-Volume
  "vol|$($v.DriveLetter)|$($v.FileSystem)|$($v.FileSystemLabel)|$($v.Size)|$($v.SizeRemaining -lt $v.Size)|$($v.HealthStatus)"
  try { Get-Partition -DiskNumber 0 -PartitionNumber 2 | Get-Volume -ErrorAction Stop; "msr has a volume" } catch { "msr|no volume" }
  Test-Path -LiteralPath "C:\Windows\System32\kernel32.dll"
  "$env:SystemDrive"
')
expect_eq "partition 1: EFI, no letter (NUL), type System" "1|0|System|{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}|\\\\?\\Volume{3f2a9c1e-0000-0000-0000-100000000000}\\" "$(sed -n 1p <<<"$out" | tr -d '\r')"
expect_eq "partition 2: MSR without volume" "2|0|Reserved|{e3c9e316-0b5c-4db8-817d-f92df00215ae}|" "$(sed -n 2p <<<"$out" | tr -d '\r')"
expect_eq "partition 3: C: with both access paths" "3|67|Basic|{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}|C:\\,\\\\?\\Volume{c7d1e2f3-a4b5-4c6d-8e9f-0a1b2c3d4e5f}\\" "$(sed -n 3p <<<"$out" | tr -d '\r')"
expect_eq "MBR partition: MbrType code, no GptType" "usb|12|True|FAT32 XINT13" "$(sed -n 5p <<<"$out")"
expect_eq "volume through the pipeline" "vol|D|NTFS|Data|1000184963072|True|Healthy" "$(sed -n 6p <<<"$out")"
expect_eq "reserved partition has no volume" "msr|no volume" "$(sed -n 7p <<<"$out")"
expect_eq "drive paths with backslashes" "True" "$(sed -n 8p <<<"$out")"
expect_eq "SystemDrive" "C:" "$(sed -n 9p <<<"$out")"
finish
