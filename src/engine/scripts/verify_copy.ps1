# The check after a file copy: a second robocopy pass with /L (list only: "Specifies that files
# are to be listed only (and not copied, deleted, or time stamped)", Microsoft's robocopy
# reference) over the same source, destination and exclusions. Whatever it would still copy is
# missing on the target or differs from the source.

# A size as the window writes sizes: B, whole KB and MB, GB with one decimal, TB with two.
function Format-CopySize([double]$Bytes) {
    $inv = [System.Globalization.CultureInfo]::InvariantCulture
    if ($Bytes -lt 1024) { return ([uint64]$Bytes).ToString($inv) + ' B' }
    if ($Bytes -lt 1048576) { return ($Bytes / 1024).ToString('F0', $inv) + ' KB' }
    if ($Bytes -lt 1073741824) { return ($Bytes / 1048576).ToString('F0', $inv) + ' MB' }
    if ($Bytes -lt 1099511627776) { return ($Bytes / 1073741824).ToString('F1', $inv) + ' GB' }
    ($Bytes / 1099511627776).ToString('F2', $inv) + ' TB'
}

# "1 file" or "1,234 files".
function Format-FileCount([uint64]$Count) {
    $text = $Count.ToString('N0', [System.Globalization.CultureInfo]::InvariantCulture)
    if ($Count -eq 1) { return "$text file" }
    "$text files"
}

# The Dirs, Files and Bytes rows of robocopy's job summary, each as its six columns (Total,
# Copied, Skipped, Mismatch, FAILED, Extras). Their labels are translated on other Windows
# languages, so the rows are found by their shape: a label, a colon and six whole numbers (/BYTES
# keeps the byte row in whole numbers too).
function Read-CopySummary([string]$Text) {
    $rows = @()
    foreach ($line in ($Text -split '\r?\n')) {
        $m = [regex]::Match($line, '^\s*[^\d:]+:\s*(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s*$')
        if ($m.Success) {
            $rows += , @(1..6 | ForEach-Object { [uint64]$m.Groups[$_].Value })
        }
    }
    if ($rows.Count -lt 3) { return $null }
    $last = $rows.Count - 3
    New-Object PSObject -Property @{ Dirs = $rows[$last]; Files = $rows[$last + 1]; Bytes = $rows[$last + 2] }
}

# Runs the list-only pass. $Skip: the copy's own /XF and /XD arguments. $Fat: the target keeps
# times in two-second steps, so times are compared that way (/FFT) as a copy onto it would.
# Returns Files and Bytes (what the source holds), Differ (files still to copy), Extra (files and
# folders only the target has; counted when $Extras asks for them, as after a mirror) and Log
# (the pass's log, naming them); throws when the pass could not run.
function Test-CopiedFiles([string]$From, [string]$To, [string[]]$Skip, [string]$Log, [bool]$Fat, [bool]$Extras = $false) {
    $list = @($From, $To, '/L', '/E', '/B', '/SL', '/SJ')
    if (-not $Extras) { $list += '/XX' }
    $list += @('/R:0', '/W:0', '/NP', '/NDL', '/NJH', '/BYTES') + $Skip
    if ($Fat) { $list += '/FFT' }
    # Appended: partitions copied within the same second share the name. The summary read is the
    # last one in the file, this pass's.
    $list += ('/UNILOG+:' + $Log)
    $code = (Invoke-NativeTool (Get-ToolPath 'robocopy.exe') $list).ExitCode
    if ($code -band 16) { throw "robocopy code $code" }
    $text = ''
    if (Test-Path -LiteralPath $Log) { $text = [System.IO.File]::ReadAllText($Log) }
    $summary = Read-CopySummary $text
    if ($null -eq $summary) { throw 'robocopy gave no summary' }
    New-Object PSObject -Property @{
        Files = $summary.Files[0]
        Bytes = $summary.Bytes[0]
        Differ = $summary.Files[1] + $summary.Files[3] + $summary.Files[4]
        Extra = $summary.Files[5] + $summary.Dirs[5]
        Log = $Log
    }
}

# Reports a verification: an OK line when every file is there, else a warning naming the log.
# A shortfall also keeps the job's closing message from reading as a complete copy.
function Show-CopyCheck($Check) {
    if ($Check.Differ -eq 0) {
        Ok ('Verified: every file is on the target. ' + (Format-FileCount $Check.Files) + ', ' + (Format-CopySize $Check.Bytes) + '.')
        return
    }
    $what = if ($Check.Differ -eq 1) { 'is missing on the target or differs' } else { 'are missing on the target or differ' }
    Warn ('Verification: ' + (Format-FileCount $Check.Differ) + " $what from the source. The log file names them: " + $Check.Log)
    Say 'LOGFILE' $Check.Log
    if ($null -eq $script:IncompleteCopyLog) { $script:IncompleteCopyLog = $Check.Log }
}

# The check after a copy or a mirror, run while its source (a snapshot too) is still there:
# Check, the result of Test-CopiedFiles, or Error, why the check itself could not run. A run that
# failed outright (robocopy code 16) has nothing to check.
function Invoke-CopyCheck([int]$Code, [string]$From, [string]$Dst, [string[]]$Skip, [string]$Log, [string]$Mode, [bool]$Extras = $false) {
    $result = @{ Check = $null; Error = $null }
    if ($Code -band 16) { return $result }
    try {
        $result.Check = Test-CopiedFiles $From ($Dst + '\') $Skip ($Log -replace '\.log$', '-verify.log') ($Mode -ne '/COPYALL') $Extras
    } catch {
        $result.Error = "$($_.Exception.Message)"
    }
    $result
}
