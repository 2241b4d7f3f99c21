#!/usr/bin/env bash
# What the program's scripts rely on besides the listing: cmdlet errors and preferences, the
# administrator check, special folders and shortcuts, the uninstaller's cmd chain, diskpart,
# snapshots through CIM and mklink, the Eject verb, and the faults.
source "$(dirname "$0")/lib.sh"
m=$(new_machine default)

# Errors: Windows' messages; terminating under 'Stop', silent under SilentlyContinue.
out=$(ps "$m" '
  $ErrorActionPreference = "Stop"
  try { Get-Disk -Number 9 } catch { "1|$($_.Exception.Message)" }
  $r = Get-Partition -DiskNumber 3 -ErrorAction SilentlyContinue; "2|$(@($r).Count)"
  try { Clear-Disk -Number 0 -RemoveData -RemoveOEM -Confirm:$false } catch { "3|$($_.Exception.Message)" }
  try { Initialize-Disk -Number 1 -Confirm:$false } catch { "4|$($_.Exception.Message)" }
  try { Add-PartitionAccessPath -DiskNumber 2 -PartitionNumber 1 -AccessPath "D:\" } catch { "5|$($_.Exception.Message)" }
  try { Get-Partition -DriveLetter E | Format-Volume -FileSystem FAT32 -Force -Confirm:$false -AllocationUnitSize 3000 } catch { "6|$($_.Exception.Message)" }
  $s = Get-PartitionSupportedSize -DiskNumber 2 -PartitionNumber 1; "7|$($s.SizeMin -eq $s.SizeMax)"
  try { Resize-Partition -DiskNumber 0 -PartitionNumber 3 -Size 1MB -Confirm:$false } catch { "8|$($_.Exception.Message)" }
  Initialize-Disk -Number 3 -PartitionStyle GPT -Confirm:$false
  "9|" + ((Get-Partition -DiskNumber 3 | ForEach-Object { $_.Type }) -join ",")
  $p = New-Partition -DiskNumber 3 -Size 10GB
  "10|$($p.PartitionNumber)|$($p.DriveLetter)|$($p.Offset)"
  $p | Format-Volume -FileSystem NTFS -NewFileSystemLabel Backup -Confirm:$false | Out-Null
  Set-Content "$($p.DriveLetter):\x.txt" "x"
  "11|" + (Get-Content "$($p.DriveLetter):\x.txt")
  $p | Set-Partition -NewDriveLetter X
  "12|" + (Test-Path "X:\x.txt") + "|" + (Test-Path "$($p.DriveLetter):\x.txt")
  Resize-Partition -DiskNumber 3 -PartitionNumber 2 -Size 20GB -Confirm:$false; "13|" + (Get-Partition -DiskNumber 3 -PartitionNumber 2).Size
  Remove-Partition -DiskNumber 3 -PartitionNumber 2 -Confirm:$false; "14|" + @(Get-Partition -DiskNumber 3).Count
  try { Set-Disk -Number 1 -PartitionStyle MBR } catch { "15|$($_.Exception.Message)" }
' 2>&1)
# Storage errors have a second line, "Activity ID: {guid}", as on Windows; line N is the first.
line() { grep "^$1|" <<<"$out" | head -1 | cut -d'|' -f2- | tr -d '\r'; }
expect_eq "activity id line" "Activity ID: {guid}" \
  "$(grep -A1 '^5|' <<<"$out" | sed -n 2p | tr -d '\r' | sed -E 's/\{[0-9a-f-]{36}\}/{guid}/')"
expect_eq "unknown disk" "No MSFT_Disk objects found with property 'Number' equal to '9'.  Verify the value of the property and retry." "$(line 1)"
expect_eq "SilentlyContinue swallows the error" "0" "$(line 2)"
expect_eq "critical disk" "Operation not supported on a critical disk." "$(line 3)"
expect_eq "initialized disk" "The disk has already been initialized." "$(line 4)"
expect_eq "letter in use" "The requested access path is already in use." "$(line 5)"
expect_eq "cluster size" "The specified cluster size is invalid." "$(line 6)"
expect_eq "FAT32 cannot be resized" "True" "$(line 7)"
expect_eq "shrink below the used space" "Size Not Supported" "$(line 8)"
expect_eq "GPT initialization adds a reserved partition" "Reserved" "$(line 9)"
expect_eq "New-Partition after it, with a letter of its own" "2|F|17825792" "$(line 10)"
expect_eq "write and read through the new letter" "x" "$(line 11)"
expect_eq "Set-Partition -NewDriveLetter moves the drive" "True|False" "$(line 12)"
expect_eq "resize into free space" "21474836480" "$(line 13)"
expect_eq "remove partition" "1" "$(line 14)"
expect_eq "no conversion with data partitions" "Cannot convert the style of a disk with data or other known partitions on it." "$(line 15)"

# Cluster sizes per file system (format /A:size): FAT32 takes 128K only on disks whose sectors
# are larger than 512 bytes, never 2M; NTFS takes 2M.
mk=$(jq '.disks |= map(if .Number == 2 then .LogicalSectorSize = 4096 | .PhysicalSectorSize = 4096 else . end)' \
  "$SIM/machines/default.json" >"$WORK/stick-4k.json" && new_machine stick-4k "$WORK/stick-4k.json")
m512=$(new_machine stick-512)
fmt() { ps "$1" "try { Get-Partition -DriveLetter E | Format-Volume -FileSystem $2 -AllocationUnitSize $3 -Force -Confirm:\$false -ErrorAction Stop | Out-Null; (Get-Volume -DriveLetter E).AllocationUnitSize } catch { (\$_.Exception.Message -split \"\\r?\\n\")[0] }" 2>&1 | tr -d '\r'; }
expect_eq "FAT32 128K on 4K sectors" "131072" "$(fmt "$mk" FAT32 131072)"
expect_eq "FAT32 128K on 512-byte sectors" "The specified cluster size is invalid." "$(fmt "$m512" FAT32 131072)"
expect_eq "FAT32 2M" "The specified cluster size is invalid." "$(fmt "$mk" FAT32 2097152)"
expect_eq "NTFS 2M" "2097152" "$(fmt "$m512" NTFS 2097152)"
expect_eq "ReFS 8K" "The specified cluster size is invalid." "$(fmt "$m512" ReFS 8192)"

# An offline or read-only disk keeps its style (MSFT_Disk.ConvertStyle 41003, 41002).
mro=$(new_machine convert-ro)
out=$(ps "$mro" '
  Initialize-Disk -Number 3 -PartitionStyle MBR -Confirm:$false
  Set-Disk -Number 3 -IsReadOnly $true
  try { Set-Disk -Number 3 -PartitionStyle GPT -ErrorAction Stop } catch { "1|" + ($_.Exception.Message -split "\r?\n")[0] }
  Set-Disk -Number 3 -IsReadOnly $false; Set-Disk -Number 3 -IsOffline $true
  try { Set-Disk -Number 3 -PartitionStyle GPT -ErrorAction Stop } catch { "2|" + ($_.Exception.Message -split "\r?\n")[0] }
  Set-Disk -Number 3 -IsOffline $false; Set-Disk -Number 3 -PartitionStyle GPT; "3|" + (Get-Disk -Number 3).PartitionStyle
' 2>&1)
expect_eq "no conversion of a read-only disk" "The disk is read only." "$(grep '^1|' <<<"$out" | cut -d'|' -f2- | tr -d '\r')"
expect_eq "no conversion of an offline disk" "The disk is offline." "$(grep '^2|' <<<"$out" | cut -d'|' -f2- | tr -d '\r')"
expect_eq "conversion once online and writable" "GPT" "$(grep '^3|' <<<"$out" | cut -d'|' -f2- | tr -d '\r')"

# MBR: four table entries; a fifth primary is refused, logical drives go in the extended partition.
m5=$(new_machine mbr-limits)
out=$(ps "$m5" '
  Initialize-Disk -Number 3 -PartitionStyle MBR -Confirm:$false
  foreach ($i in 1..4) { New-Partition -DiskNumber 3 -Size 1GB | Out-Null }
  try { New-Partition -DiskNumber 3 -Size 1GB -ErrorAction Stop } catch { "1|" + ($_.Exception.Message -split "\r?\n")[0] }
  Remove-Partition -DiskNumber 3 -PartitionNumber 4 -Confirm:$false
' 2>&1)
expect_eq "fifth primary partition" "The partition limit for this disk has been reached." "$(grep '^1|' <<<"$out" | cut -d'|' -f2- | tr -d '\r')"
printf 'select disk 3\r\ncreate partition extended\r\ncreate partition logical size=1024\r\ncreate partition logical size=2048\r\n' >"$WORK/ext.txt"
on "$m5" diskpart.exe /s "$WORK/ext.txt" >/dev/null
expect_eq "diskpart extended and logical" "0" "$?"
out=$(ps "$m5" '
  "1|" + ((Get-Partition -DiskNumber 3 | ForEach-Object { "$($_.Type):$($_.Offset / 1MB):$($_.Size / 1MB)" }) -join ",")
  try { Remove-Partition -DiskNumber 3 -PartitionNumber 4 -Confirm:$false -ErrorAction Stop } catch { "2|" + ($_.Exception.Message -split "\r?\n")[0] }
  Remove-Partition -DiskNumber 3 -PartitionNumber 6 -Confirm:$false; Remove-Partition -DiskNumber 3 -PartitionNumber 5 -Confirm:$false
  Remove-Partition -DiskNumber 3 -PartitionNumber 4 -Confirm:$false; "3|" + @(Get-Partition -DiskNumber 3).Count
' 2>&1)
expect_eq "logical drives inside the extended partition, a megabyte before each" \
  "IFS:1:1024,IFS:1025:1024,IFS:2049:1024,Extended:3073:1904656,Logical:3074:1024,Logical:4099:2048" \
  "$(grep '^1|' <<<"$out" | cut -d'|' -f2- | tr -d '\r')"
expect_eq "extended partition with logical drives" "The extended partition is not empty." "$(grep '^2|' <<<"$out" | cut -d'|' -f2- | tr -d '\r')"
expect_eq "logical drives first, then the extended partition" "3" "$(grep '^3|' <<<"$out" | cut -d'|' -f2- | tr -d '\r')"

# NoDefaultDriveLetter is a GPT attribute: stored on the GPT disk, refused on the MBR stick.
expect_eq "NoDefaultDriveLetter on GPT and on MBR" "True|The parameter is not valid for this type of partition.|False" "$(ps "$m" '
  Set-Partition -DiskNumber 1 -PartitionNumber 2 -NoDefaultDriveLetter $true
  $e = try { Set-Partition -DiskNumber 2 -PartitionNumber 1 -NoDefaultDriveLetter $true -ErrorAction Stop } catch { ($_.Exception.Message -split "\r?\n")[0] }
  "$((Get-Partition -DiskNumber 1 -PartitionNumber 2).NoDefaultDriveLetter)|$e|$((Get-Partition -DiskNumber 2 -PartitionNumber 1).NoDefaultDriveLetter)"' | tr -d '\r')"

# Administrator check through the type names the scripts spell, and the no-admin fault.
admin='([Security.Principal.WindowsPrincipal][Security.Principal.WindowsIdentity]::GetCurrent()).IsInRole([Security.Principal.WindowsBuiltInRole]::Administrator)'
expect_eq "administrator by default" "True" "$(ps "$m" "$admin")"
"$SIM/fault" "$m" no-admin
expect_eq "no administrator rights" "False|Access to a CIM resource was not available to the client." \
  "$(ps "$m" "\$a = $admin; try { Set-Disk -Number 1 -IsReadOnly \$false -ErrorAction Stop } catch { \"\$a|\$((\$_.Exception.Message -split '\\r?\\n')[0])\" }")"
"$SIM/fault" "$m" admin

# Shortcuts as the setup makes them, into the folders [Environment] names.
ps "$m" '$w = New-Object -ComObject WScript.Shell
function mk($p) { $s = $w.CreateShortcut($p); $s.TargetPath = "C:\Q\Quillmoor.exe"; $s.WorkingDirectory = "C:\Q"; $s.IconLocation = "C:\Q\Quillmoor.exe,0"; $s.Description = "Copy, manage and boot your disks"; $s.Save() }
mk (Join-Path ([Environment]::GetFolderPath("Programs")) "Quillmoor.lnk")
mk (Join-Path ([Environment]::GetFolderPath("Desktop")) "Quillmoor.lnk")' 2>&1
profile="$(voldir "$m" 0 3)/Users/alex"
lnk="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quillmoor.lnk"
expect_eq "Start-menu shortcut" "C:\\Q\\Quillmoor.exe|C:\\Q|C:\\Q\\Quillmoor.exe,0|Copy, manage and boot your disks" \
  "$(jq -r '[.TargetPath, .WorkingDirectory, .IconLocation, .Description] | join("|")' "$lnk")"
expect_true "desktop shortcut" test -f "$profile/Desktop/Quillmoor.lnk"
expect_eq "a missing folder makes Save fail" "1" \
  "$(ps "$m" '$s = (New-Object -ComObject WScript.Shell).CreateShortcut("/no/such/dir/x.lnk"); $s.Save()' >/dev/null 2>&1; echo $?)"
expect_eq "other New-Object calls still work" "abc" "$(ps "$m" '$b = New-Object System.Text.StringBuilder; [void]$b.Append("abc"); $b.ToString()')"

# The uninstaller's delayed self-delete through cmd.exe.
folder="$profile/AppData/Local/Programs/Quillmoor"
mkdir -p "$folder"; : >"$folder/uninstall.exe"
on "$m" cmd.exe /c "\"ping -n 2 127.0.0.1 >nul & del /f /q \"$folder\\uninstall.exe\" & rmdir \"$folder\"\""
expect_eq "cmd chain exit code" 0 "$?"
expect_true "uninstaller and folder are gone" test ! -e "$folder"
on "$m" cmd.exe /c "rmdir \"$profile\" && echo no" >/dev/null 2>"$WORK/err.txt"
expect_eq "rmdir of a full folder fails and stops &&" "145|The directory is not empty." "$?|$(tr -d '\r' <"$WORK/err.txt")"

# diskpart: a script as Run-Diskpart writes it, a service error, and a bad selection.
printf 'select disk 0\r\nselect partition 1\r\nassign letter=S\r\n' >"$WORK/dp1.txt"
on "$m" diskpart.exe /s "$WORK/dp1.txt" >"$WORK/dp1.out"
expect_eq "diskpart assign: exit code and letter" "0|S" "$?|$(state "$m" '.disks[0].partitions[0].DriveLetter')"
expect_true "diskpart assign: message" grep -q "DiskPart successfully assigned the drive letter or mount point." "$WORK/dp1.out"
printf 'select disk 1\nselect partition 2\nassign letter=C\n' >"$WORK/dp2.txt"
on "$m" diskpart.exe /s "$WORK/dp2.txt" >"$WORK/dp2.out"
expect_eq "diskpart service error: exit code" 4 "$?"
expect_eq "diskpart service error: last two lines" "Virtual Disk Service error: The requested access path is already in use." \
  "$(tr -d '\r' <"$WORK/dp2.out" | grep -v '^\s*$' | grep -v Leaving | tail -2 | paste -sd' ')"
printf 'select disk 0\nselect partition 9\nremove letter=S\n' >"$WORK/dp3.txt"
on "$m" diskpart.exe /s "$WORK/dp3.txt" >"$WORK/dp3.out"
expect_eq "diskpart bad selection: exit code 0, letter kept" "0|S" "$?|$(state "$m" '.disks[0].partitions[0].DriveLetter')"

# bcdboot refuses a system partition without EFI\Microsoft\Boot, and its fault.
rm -rf "$(voldir "$m" 0 1)/EFI/Microsoft/Boot"
out=$(on "$m" bcdboot.exe 'C:\Windows' /s S: /f UEFI | tr -d '\r')
expect_eq "bcdboot: BfspCopyFile failure" "BFSVC Error: BfspCopyFile(S:\\EFI\\Microsoft\\Boot\\bootmgfw.efi) failed! Last Error = 0x3|Failure when attempting to copy boot files." "$(paste -sd'|' <<<"$out")"
out=$(on "$m" bcdboot.exe 'C:\Windows' /s S: /f BIOS | tr -d '\r')
expect_eq "bcdboot BIOS" "Boot files successfully created." "$out"
expect_true "BIOS boot files" test -f "$(voldir "$m" 0 1)/bootmgr" -a -f "$(voldir "$m" 0 1)/Boot/BCD"
"$SIM/fault" "$m" bcdboot
on "$m" bcdboot.exe 'C:\Windows' /s S: /f BIOS >/dev/null
expect_eq "bcdboot fault" 1 "$?"

# A snapshot through CIM, opened with mklink and copied from with robocopy; then removed.
out=$(ps "$m" '
  $r = Invoke-CimMethod -ClassName Win32_ShadowCopy -MethodName Create -Arguments @{ Volume = "D:\"; Context = "ClientAccessible" }
  $sc = Get-CimInstance -ClassName Win32_ShadowCopy | Where-Object { $_.ID -eq $r.ShadowID }
  $link = Join-Path $env:TEMP "qm-snap-test"
  cmd.exe /c mklink /d "$link" "$($sc.DeviceObject)\" | Out-Null
  Set-Content "D:\after-the-snapshot.txt" "late"
  & (Join-Path $env:windir "System32\robocopy.exe") "$link" "E:\snap" /E /NFL /NDL /NJH /NJS | Out-Null
  "rc=$LASTEXITCODE"
  cmd.exe /c rmdir "$link"
  $sc | Remove-CimInstance
  "left=" + @(Get-CimInstance -ClassName Win32_ShadowCopy).Count
  "fat=" + (Invoke-CimMethod -ClassName Win32_ShadowCopy -MethodName Create -Arguments @{ Volume = "E:\"; Context = "ClientAccessible" }).ReturnValue
' 2>&1)
usb=$(voldir "$m" 2 1)
expect_true "robocopy copied from the snapshot" grep -q '^rc=1' <<<"$out"
expect_true "snapshot content" test -f "$usb/snap/Documents/taxes-2024.pdf"
expect_true "a file written after the snapshot is not in it" test ! -e "$usb/snap/after-the-snapshot.txt"
expect_eq "snapshot deleted" "left=0" "$(grep '^left=' <<<"$out")"
expect_eq "no snapshots of FAT32 volumes" "fat=4" "$(grep '^fat=' <<<"$out")"
expect_eq "no shadow directories left" "" "$(ls "$m/shadows")"
"$SIM/fault" "$m" snapshot
expect_eq "snapshot fault" "12" "$(ps "$m" '(Invoke-CimMethod -ClassName Win32_ShadowCopy -MethodName Create -Arguments @{ Volume = "D:\"; Context = "ClientAccessible" }).ReturnValue')"

# robocopy's fault: exit code 8, the first file fails and the log names it.
# robocopy knows its documented switches only: a mistyped one stops it before anything is copied.
for sw in /XF: /MIRR /LOGG:x.log /E:3; do
  out_r=$(on "$m" robocopy.exe 'D:\' 'E:\typo' /E "$sw" /L 2>&1); code=$?
  expect_eq "robocopy refuses $sw" "16|ERROR : Invalid Parameter #4 : \"$sw\"" \
    "$code|$(grep -a 'Invalid Parameter' <<<"$out_r" | tr -d '\r')"
done
on "$m" robocopy.exe 'D:\' 'E:\listed' /E /L /NJH /NJS /R:0 /W:0 /MT:16 /COPY:DAT /DCOPY:DAT /SL /SJ >/dev/null
expect_eq "documented switches, /L included (1: files to copy)" 1 "$?"
"$SIM/fault" "$m" robocopy-exit 8
on "$m" robocopy.exe 'D:\' 'E:\copy8' /E "/UNILOG+:$WORK/r8.log" >/dev/null
expect_eq "robocopy fault exit code" 8 "$?"
expect_true "the log names the failed file" bash -c "iconv -f UTF-16 -t UTF-8 '$WORK/r8.log' | grep -q 'ERROR 32 (0x00000020) Copying File D:'"

# A cmdlet fault, and the Eject verb taking a USB stick's media away.
"$SIM/fault" "$m" cmdlet Format-Volume "The device is not ready."
expect_eq "cmdlet fault" "The device is not ready." \
  "$(ps "$m" 'try { Format-Volume -DriveLetter E -FileSystem NTFS -Confirm:$false -ErrorAction Stop } catch { ($_.Exception.Message -split "\r?\n")[0] }')"
ps "$m" '$sh = New-Object -ComObject Shell.Application; try { $sh.Namespace(17).ParseName("E:").InvokeVerb("Eject") } catch {}; try { $sh.Namespace(17).ParseName("C:").InvokeVerb("Eject") } catch {}' 2>&1
expect_eq "ejected stick: no media" "0|No Media|0" "$(state "$m" '.disks[2] | "\(.Size)|\(.OperationalStatus)|\(.partitions | length)"')"
expect_eq "the system disk is not ejected" 4 "$(state "$m" '.disks[0].partitions | length')"
expect_eq "eject recorded" "E:|true,C:|false" "$(state "$m" '[.records.shell_verbs[] | "\(.drive)|\(.done)"] | join(",")')"

# explorer.exe and shutdown.exe only record.
on "$m" explorer.exe 'C:\Users\alex\AppData\Local\Temp\Quillmoor'
on "$m" shutdown.exe /s /t 10
expect_eq "explorer recorded" 'C:\Users\alex\AppData\Local\Temp\Quillmoor' "$(state "$m" '.records.explorer[0].args[0]')"
expect_eq "shutdown recorded" "/s /t 10" "$(state "$m" '.records.shutdown[0].args | join(" ")')"
finish
