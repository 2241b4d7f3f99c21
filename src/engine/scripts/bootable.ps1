# Boot files: an EFI system partition when a GPT disk lacks one, and bcdboot for the Windows
# installation on a partition.

function Test-BootPresent([string]$Path) {
    # Boot files are hidden and system files, which a plain look would miss.
    $null -ne (Get-Item -LiteralPath $Path -Force -ErrorAction SilentlyContinue)
}

function New-EspPartition([int]$D, [int]$WinN) {
    $disk = Get-Disk -Number $D
    $mb = 100
    if ($disk.LogicalSectorSize -ge 4096) { $mb = 260 }
    if ($disk.LargestFreeExtent -lt ($mb + 2) * 1MB) {
        $win = Get-Part $D $WinN
        $sizes = Get-PartitionSupportedSize -DiskNumber $D -PartitionNumber $WinN
        $newSize = [double]$win.Size - ($mb + 4) * 1MB
        if ($newSize -lt [double]$sizes.SizeMin) {
            throw "There isn't room for an EFI partition on this disk. Free $mb MB of space and try again."
        }
        Step "Making room for an EFI partition (shrinking partition $WinN by $($mb + 4) MB)..."
        Resize-Partition -DiskNumber $D -PartitionNumber $WinN -Size ([uint64]$newSize) -Confirm:$false | Out-Null
    }
    Step "Creating a $mb MB EFI partition..."
    [void](Run-Diskpart @("select disk $D", "create partition efi size=$mb", 'format quick fs=fat32 label="System"'))
    Update-Disk -Number $D | Out-Null
    $esp = Get-Partition -DiskNumber $D | Where-Object { "$($_.GptType)" -eq $ESP } | Select-Object -First 1
    if ($null -eq $esp) { throw 'The EFI partition could not be created.' }
    Ok "Created a $mb MB EFI partition (partition $($esp.PartitionNumber))"
    $esp
}

function Make-Bootable([int]$D, [int]$N, [string]$Mode, [bool]$CreateEsp, [string]$Locale, [bool]$Fresh, [bool]$Verify) {
    $disk = Get-Disk -Number $D
    $style = Style-Of $disk
    Step "Attempting to make the partition $N bootable ..."
    $W = Mount-Part $D $N
    if (-not (Test-WindowsInstall $W)) {
        throw 'Sorry, the partition you selected does not seem to contain a Windows installation!'
    }
    $fw = $Mode.ToUpperInvariant()
    if ($fw -eq 'AUTO') {
        if ($style -eq 'GPT') { $fw = 'UEFI' } else { $fw = 'BIOS' }
    }

    if ($style -eq 'GPT') {
        if ($fw -eq 'BIOS') {
            throw 'GPT disks can only be booted in UEFI systems. Choose UEFI, or copy the disk to an MBR disk for older BIOS computers.'
        }
        $sys = Get-Partition -DiskNumber $D | Where-Object { "$($_.GptType)" -eq $ESP } | Select-Object -First 1
        if ($null -eq $sys) {
            if (-not $CreateEsp) {
                throw 'This GPT disk does not have an EFI partition. Please create a 100MB EFI partition and then try this feature again.'
            }
            $sys = New-EspPartition $D $N
        }
        $S = Mount-Part $D $sys.PartitionNumber
    } else {
        $sys = Get-Partition -DiskNumber $D | Where-Object { $_.IsActive } | Select-Object -First 1
        if ($null -eq $sys) { $sys = Get-Part $D $N }
        if ($fw -ne 'BIOS') {
            $sysFs = ''
            try { $sysFs = "$(($sys | Get-Volume).FileSystem)" } catch {}
            if ($sysFs -notmatch 'FAT') {
                if ($fw -eq 'UEFI') {
                    throw 'UEFI needs a FAT32 system partition. On this MBR disk choose BIOS (legacy), or use a GPT disk.'
                }
                if ($fw -eq 'ALL') {
                    Warn 'The system partition is not FAT32, so only BIOS boot files can work here. Using BIOS.'
                    $fw = 'BIOS'
                }
            }
        }
        Set-Partition -DiskNumber $D -PartitionNumber $sys.PartitionNumber -IsActive $true -Confirm:$false | Out-Null
        Ok "Marked partition $($sys.PartitionNumber) active (MBR boot partition)"
        $S = Mount-Part $D $sys.PartitionNumber
    }

    # Recent bcdboot builds fail with "BfspCopyFile(...bootmgfw.efi) failed" when this folder
    # does not exist yet on a fresh system partition.
    if ($fw -eq 'UEFI' -or $fw -eq 'ALL') {
        $bootDir = "$S\EFI\Microsoft\Boot"
        if (-not (Test-Path -LiteralPath $bootDir)) {
            [void](New-Item -ItemType Directory -Path $bootDir -Force -Confirm:$false)
        }
    }

    # What was written, for a closing message that can tell when Both became BIOS.
    $script:BootFirmware = $fw
    $bcd = @("$W\Windows", '/s', $S, '/f', $fw)
    if ($Locale -ne '') { $bcd += @('/l', $Locale) }
    if ($Fresh) { $bcd += '/c' }
    # Quoted as on the command line, so a value with blanks cannot read like further switches.
    Log ('bcdboot ' + (Join-ToolArguments $bcd))
    $r = Invoke-NativeTool (Get-ToolPath 'bcdboot.exe') $bcd
    foreach ($line in ($r.Output -split '\r?\n')) {
        if ($line.Trim() -ne '') { Log $line.Trim() }
    }
    if ($r.ExitCode -ne 0) {
        throw "Failed to make the partition $N bootable (bcdboot returned $($r.ExitCode))."
    }

    if ($Verify) {
        $files = @()
        if ($fw -eq 'UEFI' -or $fw -eq 'ALL') {
            $files += @('EFI\Microsoft\Boot\bootmgfw.efi', 'EFI\Microsoft\Boot\BCD', 'EFI\Boot\bootx64.efi')
        }
        if ($fw -eq 'BIOS' -or $fw -eq 'ALL') { $files += @('bootmgr', 'Boot\BCD') }
        $missing = @()
        foreach ($f in $files) {
            $path = "$S\$f"
            if (-not (Test-BootPresent $path)) { $missing += $path }
        }
        if ($missing.Count -eq 0) {
            Ok "Boot files verified on $S ($fw)"
        } else {
            # bcdboot said it succeeded, but a disk without these files cannot start.
            throw ('The boot files are missing after bcdboot: ' + ($missing -join ', ') + '.')
        }
    }
    Ok 'Successfully updated boot information.'
}
