# The boot check: looks for Windows, the system partition, the boot manager and the boot menu on
# a disk. It changes nothing but temporary drive letters; the verdict is the job's closing message.

function Test-BootReady([int]$D) {
    $disk = Get-Disk -Number $D
    $style = Style-Of $disk
    Step "Checking whether disk $D can start Windows ..."
    Log "Partition style: $style"
    # An uninitialised disk has no partitions to list, which Get-Partition reports as an error.
    $parts = @(Get-Partition -DiskNumber $D -ErrorAction SilentlyContinue)

    $found = 0
    foreach ($p in $parts) {
        $type = "$($p.GptType)"
        if ($type -eq $ESP -or $type -eq $MSR -or $type -eq $RECOVERY) { continue }
        $volume = $null
        try { $volume = $p | Get-Volume } catch {}
        if ($null -eq $volume -or "$($volume.FileSystem)" -notmatch 'NTFS|ReFS') { continue }
        $L = Mount-Part $D $p.PartitionNumber
        if (Test-WindowsInstall $L) {
            $found++
            Ok "Windows found on partition $($p.PartitionNumber)"
        }
    }
    if ($found -eq 0) { Warn 'No Windows installation was found on this disk.' }

    $ready = $false
    if ($style -eq 'GPT') {
        $esp = $parts | Where-Object { "$($_.GptType)" -eq $ESP } | Select-Object -First 1
        if ($null -eq $esp) {
            Warn 'There is no EFI system partition, so this disk cannot start a UEFI computer.'
        } else {
            Ok "EFI system partition: partition $($esp.PartitionNumber) ($([math]::Round($esp.Size / 1MB)) MB)"
            $S = Mount-Part $D $esp.PartitionNumber
            if (Test-BootPresent "$S\EFI\Microsoft\Boot\bootmgfw.efi") {
                Ok 'Windows Boot Manager (UEFI) is present'
                $ready = $true
            } else {
                Warn 'Windows Boot Manager (UEFI) is missing from the EFI partition.'
            }
            if (-not (Test-BootPresent "$S\EFI\Microsoft\Boot\BCD")) {
                Warn 'The boot menu (BCD) is missing.'
                $ready = $false
            }
        }
    } elseif ($style -eq 'MBR') {
        $act = $parts | Where-Object { $_.IsActive } | Select-Object -First 1
        if ($null -eq $act) {
            Warn 'No partition is marked active, so a BIOS computer will not start from this disk.'
        } else {
            Ok "Active partition: partition $($act.PartitionNumber)"
            $S = Mount-Part $D $act.PartitionNumber
            if (Test-BootPresent "$S\bootmgr") {
                Ok 'Windows Boot Manager (BIOS) is present'
                $ready = $true
            } else {
                Warn 'bootmgr is missing from the active partition.'
            }
            if (-not (Test-BootPresent "$S\Boot\BCD")) {
                Warn 'The boot menu (BCD) is missing.'
                $ready = $false
            }
        }
    } else {
        Warn 'This disk is not initialized.'
    }

    if ($ready -and $found -gt 0) {
        $script:Done = "Disk $D looks ready to start Windows."
    } else {
        $script:Done = "Disk $D is not ready to start Windows yet. Use Make bootable to fix it."
    }
}
