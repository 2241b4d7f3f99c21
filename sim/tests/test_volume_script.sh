#!/usr/bin/env bash
# A job-like script run with -File, as the program runs its jobs: it mounts a partition that has no
# letter under a free one, writes through it and removes the letter; formats a volume; copies with
# robocopy.exe; writes boot files with bcdboot.exe. Each result is checked in the machine folder.
source "$(dirname "$0")/lib.sh"
m=$(new_machine default)
recovery=$(voldir "$m" 0 4); esp=$(voldir "$m" 0 1); data=$(voldir "$m" 1 2)

cat >"$WORK/job.ps1" <<'PS'
$ErrorActionPreference = 'Stop'
# A free letter, from Z down, as the engine picks them.
$used = @(Get-Volume | ForEach-Object { "$($_.DriveLetter)".Trim([char]0) }) + @([System.IO.DriveInfo]::GetDrives() | ForEach-Object { $_.Name.Substring(0, 1) })
$X = [char[]]'ZYXWVUTSRQPONMLKJIHGFED' | Where-Object { $used -notcontains [string]$_ } | Select-Object -First 1
Add-PartitionAccessPath -DiskNumber 0 -PartitionNumber 4 -AccessPath "$($X):\"
if (-not (Test-Path -LiteralPath "$($X):\")) { throw "the new letter's root is not there" }
Set-Content -LiteralPath "$($X):\written-through-the-letter.txt" -Value 'hello'
Remove-PartitionAccessPath -DiskNumber 0 -PartitionNumber 4 -AccessPath "$($X):\"
"mounted $X"

Get-Partition -DriveLetter D | Format-Volume -FileSystem NTFS -NewFileSystemLabel 'Fresh' -Force -Confirm:$false | Out-Null
$v = Get-Volume -DriveLetter D
"formatted $($v.FileSystem) $($v.FileSystemLabel)"

$rc = Join-Path $env:windir 'System32\robocopy.exe'
$log = Join-Path $env:TEMP 'copy.log'
& $rc 'E:\' 'D:\' /E /COPY:DAT /DCOPY:DAT /B /R:0 /W:0 /MT:16 /NP /NFL /NDL /XF pagefile.sys /XD 'System Volume Information' "/UNILOG+:$log" | Out-Null
"robocopy $LASTEXITCODE"

Add-PartitionAccessPath -DiskNumber 0 -PartitionNumber 1 -AccessPath 'S:\'
New-Item -ItemType Directory -Force -Path 'S:\EFI\Microsoft\Boot' | Out-Null
$out = & (Join-Path $env:windir 'System32\bcdboot.exe') 'C:\Windows' /s S: /f UEFI /l en-us
"bcdboot $LASTEXITCODE $($out -join ' ')"
Remove-PartitionAccessPath -DiskNumber 0 -PartitionNumber 1 -AccessPath 'S:\'
exit 3
PS
out=$(on "$m" powershell.exe -NoProfile -NonInteractive -ExecutionPolicy Bypass -File "$WORK/job.ps1" 2>"$WORK/err.txt")
rc=$?
cat "$WORK/err.txt"
expect_eq "a -File script's exit code comes through" 3 "$rc"
letter=$(sed -n 's/^mounted //p' <<<"$out")
expect_eq "the free letter is the highest one" Z "$letter"
expect_eq "file written through the temporary letter" hello "$(tr -d '\r' <"$recovery/written-through-the-letter.txt")"
expect_eq "the letter is gone again" "" "$(state "$m" '.disks[0].partitions[3].DriveLetter')"
expect_eq "format reported" "formatted NTFS Fresh" "$(grep '^formatted' <<<"$out")"
expect_eq "formatted volume in state.json" "NTFS|Fresh" "$(state "$m" '.disks[1].partitions[1].volume | "\(.FileSystem)|\(.FileSystemLabel)"')"
expect_true "format emptied the volume" test ! -e "$data/Photos"
expect_eq "robocopy copied (exit code 1)" "robocopy 1" "$(grep '^robocopy' <<<"$out")"
expect_eq "E's files arrived on D" "Keep this stick for the installers." "$(head -1 "$data/Installers/setup-notes.txt")"
expect_eq "the used space the stick's volume counts came along" 1610612736 "$(state "$m" '.disks[1].partitions[1].volume.extra_used')"
expect_true "robocopy wrote a Unicode log" bash -c "head -c 2 '$(voldir "$m" 0 3)/Users/alex/AppData/Local/Temp/copy.log' | od -An -tx1 | grep -q 'ff fe'"
expect_eq "bcdboot succeeded" "bcdboot 0 Boot files successfully created." "$(grep '^bcdboot' <<<"$out" | tr -d '\r')"
for f in EFI/Microsoft/Boot/bootmgfw.efi EFI/Microsoft/Boot/BCD EFI/Boot/bootx64.efi; do
  expect_true "boot file $f" test -s "$esp/$f"
done
expect_true "boot menu language" grep -q 'locale=en-us' "$esp/EFI/Microsoft/Boot/BCD"
expect_eq "no letters left behind" "C D E" "$(state "$m" '[.disks[].partitions[].DriveLetter | select(. != "")] | join(" ")')"
finish
