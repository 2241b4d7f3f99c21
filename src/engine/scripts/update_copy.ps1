# Keeping a copy up to date: an earlier whole-disk copy gets only what changed on the source since,
# and loses what is gone from it, partition by partition, in the layout the copy already has.

# Stops the update, before anything changes, when the target is not the copy the record describes
# any more: a critical disk, a partition gone, moved, resized or given another file system.
function Assert-UpdatePairs([int]$Src, [int]$Tgt, $Rows) {
    $disk = Get-Disk -Number $Tgt
    if ($disk.IsBoot -or $disk.IsSystem) { throw 'Operation not supported on a critical disk.' }
    if ($Rows.Count -eq 0) {
        throw "The copy on disk $Tgt has no partitions to update. Nothing was changed. Copy the disk again with Copy a disk."
    }
    foreach ($e in $Rows) {
        $p = $null
        try { $p = Get-Partition -DiskNumber $Tgt -PartitionNumber $e.TN -ErrorAction Stop } catch { $p = $null }
        if ($null -eq $p) {
            throw "Partition $($e.TN) of disk $Tgt is gone since the copy was made. Nothing was changed. Copy the disk again with Copy a disk."
        }
        if ($p.IsBoot -or $p.IsSystem) { throw 'The operation is not allowed on a system or critical partition.' }
        $guid = Get-IdentityText $p.Guid
        $moved = ([uint64]$p.Offset -ne [uint64]$e.TOffset) -or ([uint64]$p.Size -ne [uint64]$e.TSize)
        if ("$($e.TGuid)" -ne '' -and -not [string]::Equals($guid, "$($e.TGuid)", [System.StringComparison]::OrdinalIgnoreCase)) { $moved = $true }
        if ($moved) {
            throw "Partition $($e.TN) of disk $Tgt was changed since the copy was made. Nothing was changed. Copy the disk again with Copy a disk."
        }
        $fs = ''
        try { $fs = Get-IdentityText (($p | Get-Volume -ErrorAction Stop).FileSystem) } catch { $fs = '' }
        if (-not [string]::Equals($fs, "$($e.Fs)", [System.StringComparison]::OrdinalIgnoreCase)) {
            $now = if ($fs -eq '') { 'no file system' } else { $fs }
            throw "Partition $($e.TN) of disk $Tgt now has $now instead of $($e.Fs). Nothing was changed. Copy the disk again with Copy a disk."
        }
        $null = Get-Part $Src $e.SN
    }
}

function Update-Copy([int]$Src, [int]$Tgt, $Pairs, [bool]$Bootable, [bool]$Snap) {
    Step 'Checking the copy ...'
    $rows = @($Pairs)
    Assert-UpdatePairs $Src $Tgt $rows
    Enable-DiskWrites $Tgt
    Prog 1

    # The partitions share 1 to 92 percent in proportion to what their sources hold.
    $total = 0.0
    foreach ($e in $rows) { $total += [Math]::Max([double]$e.Used, 1048576.0) }
    $done = 0.0
    $changed = [uint64]0
    $bytes = [uint64]0
    $removed = [uint64]0
    foreach ($e in $rows) {
        Step "Preparing to update partition $($e.TN) ..."
        $from = Mount-Part $Src $e.SN
        $to = Mount-Part $Tgt $e.TN
        $weight = [Math]::Max([double]$e.Used, 1048576.0)
        $script:PLo = 1 + 91 * $done / $total
        $script:PHi = 1 + 91 * ($done + $weight) / $total
        Step "Updating partition $($e.TN) from partition $($e.SN) ..."
        $r = Sync-Files $from $to ($Snap -and ("$($e.Fs)" -match 'NTFS|ReFS'))
        $changed += $r.Changed
        $bytes += $r.Bytes
        $removed += $r.Removed
        Ok "Successfully updated partition $($e.TN)"
        $done += $weight
    }
    Prog 92

    if ($Bootable) {
        Step 'Updating boot settings on the target disk ...'
        $found = 0
        foreach ($e in $rows) {
            if ($e.Role -ne 'data') { continue }
            $w = Mount-Part $Tgt $e.TN
            if (Test-WindowsInstall $w) {
                Make-Bootable $Tgt $e.TN 'auto' $true '' $false $true
                $found++
            }
        }
        if ($found -eq 0) {
            Warn 'No Windows installation was found on the updated partitions, so no boot files were written.'
        }
    }
    Prog 97
    Dismount-Temp
    Step 'Updating system information ...'
    try { Update-HostStorageCache | Out-Null } catch {}
    $script:Done = "Disk $Tgt was updated from disk ${Src}: " + (Format-FileCount $changed) + ' changed (' + (Format-CopySize $bytes) + '), ' + $removed.ToString('N0', [System.Globalization.CultureInfo]::InvariantCulture) + ' removed.'
    Prog 100
}

# Mirrors one volume onto another: robocopy /MIR copies what differs and removes from $Dst what
# the source no longer has, leaving alone what Get-CopySkips names. Returns Changed (files
# copied), Bytes (their size) and Removed (files removed from the target).
function Sync-Files([string]$Src, [string]$Dst, [bool]$Snap) {
    $from = $Src + '\'
    $snapshot = $null
    if ($Snap) {
        $snapshot = Open-Snapshot $Src
        $from = $snapshot.From
    }
    $check = $null
    $checkError = $null
    try {
        $mode = Get-CopyMode $Dst
        $skip = Get-CopySkips
        $log = Join-Path $LogDir ('update-' + (Get-Date -Format 'yyyyMMdd-HHmmss') + '-' + $Dst[0] + '.log')
        $robo = @($from, ($Dst + '\'), '/MIR', $mode, '/DCOPY:DAT', '/B', '/SL', '/SJ', '/R:0', '/W:0',
            '/NP', '/NDL', '/BYTES') + $skip + @(('/UNILOG:' + $log))
        if ($mode -ne '/COPYALL') { $robo += '/FFT' }
        $code = (Invoke-NativeTool (Get-ToolPath 'robocopy.exe') $robo).ExitCode
        if (-not ($code -band 16)) {
            try {
                $check = Test-CopiedFiles $from ($Dst + '\') $skip ($log -replace '\.log$', '-verify.log') ($mode -ne '/COPYALL')
            } catch {
                $checkError = "$($_.Exception.Message)"
            }
        }
    } finally {
        Close-Snapshot $snapshot
    }
    SubProg 1
    if ($code -band 16) {
        Say 'LOGFILE' $log
        throw "The files could not be copied (robocopy code $code). The log file says why: $log"
    }
    if ($code -band 8) {
        Warn "Some file objects could not be copied (robocopy code $code). The log file lists them."
        Say 'LOGFILE' $log
        $script:IncompleteCopyLog = $log
    } else {
        Log "File update finished (robocopy code $code)."
    }
    if ($null -ne $check) { Show-CopyCheck $check }
    elseif ($null -ne $checkError) { Warn "The copy could not be verified: $checkError" }
    $summary = $null
    if (Test-Path -LiteralPath $log) { $summary = Read-CopySummary ([System.IO.File]::ReadAllText($log)) }
    if ($null -eq $summary) { return (New-Object PSObject -Property @{ Changed = [uint64]0; Bytes = [uint64]0; Removed = [uint64]0 }) }
    New-Object PSObject -Property @{ Changed = $summary.Files[1]; Bytes = $summary.Bytes[1]; Removed = $summary.Files[5] }
}
