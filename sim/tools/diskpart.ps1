# Stand-in for diskpart.exe: reads a script (/s file) or standard input and carries out the
# commands the program writes (select, assign, remove, format, create partition, ...) through the
# Storage stand-in. Texts and exit codes follow the real tool: a failing command stops the script
# with "Virtual Disk Service error:" (exit code 4); a bad selection is only reported.
$ErrorActionPreference = 'Stop'
# The Storage stand-in's cmdlets do diskpart's work here; they tell its calls from a program's.
$global:SimViaDiskpart = $true
$script:out = [System.Text.StringBuilder]::new()
function Say([string[]]$Lines) { foreach ($l in $Lines) { [Console]::Out.Write($l + "`r`n") } }

$scriptFile = $null
for ($i = 0; $i -lt $args.Count; $i++) {
    if ("$($args[$i])" -ieq '/s' -and $i + 1 -lt $args.Count) { $scriptFile = "$($args[$i + 1])"; $i++ }
}

Say '', 'Microsoft DiskPart version 10.0.22621.1', '', 'Copyright (C) Microsoft Corporation.', "On computer: $env:COMPUTERNAME", ''

if ($scriptFile) {
    $path = $scriptFile -replace '\\', '/'
    if ($scriptFile -match '^[A-Za-z]:') { $path = (Resolve-Path -LiteralPath $scriptFile -ErrorAction SilentlyContinue).ProviderPath }
    if (-not $path -or -not (Test-Path -LiteralPath $path -PathType Leaf)) {
        Say 'The system cannot find the file specified.', ''
        exit 3
    }
    # diskpart reads its script in the console's OEM code page (state.json "oem_code_page").
    $cp = if ($env:QUILLMOOR_OEM_CODEPAGE) { [int]$env:QUILLMOOR_OEM_CODEPAGE } else { 65001 }
    $lines = @([System.IO.File]::ReadAllText($path, [System.Text.Encoding]::GetEncoding($cp)) -split "`r?`n")
} else {
    $lines = @([Console]::In.ReadToEnd() -split "`r?`n")
}

if (-not ([Security.Principal.WindowsPrincipal][Security.Principal.WindowsIdentity]::GetCurrent()).IsInRole([Security.Principal.WindowsBuiltInRole]::Administrator)) {
    Say 'DiskPart has encountered an error: Access is denied.', 'See the System Event Log for more information.', ''
    exit 5
}

# The end of each run, for the diskpart-gap fault that the wrapper (sim/tools/diskpart) checks.
function Save-RunEnd {
    try { [System.IO.File]::WriteAllText([System.IO.Path]::Combine($env:QUILLMOOR_SIM_MACHINE, 'diskpart.last'), [string][DateTimeOffset]::UtcNow.ToUnixTimeMilliseconds()) } catch {}
}

$disk = $null   # selected disk number
$part = $null   # selected partition number
$MiB = [uint64]1048576
$ESP = '{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}'
$MSR = '{e3c9e316-0b5c-4db8-817d-f92df00215ae}'

# Options of a command line: name=value pairs (values may be quoted) and bare words.
function Get-Options([string]$text) {
    $o = @{}
    foreach ($m in [regex]::Matches($text, '(\w+)\s*=\s*("([^"]*)"|\S+)|(\w+)')) {
        if ($m.Groups[1].Success) {
            $v = if ($m.Groups[3].Success) { $m.Groups[3].Value } else { $m.Groups[2].Value }
            $o[$m.Groups[1].Value.ToLowerInvariant()] = $v
        } else {
            $o[$m.Groups[4].Value.ToLowerInvariant()] = $true
        }
    }
    $o
}

function Get-SelectedPartition {
    if ($null -eq $disk -or $null -eq $part) { return $null }
    Get-Partition -DiskNumber $disk -PartitionNumber $part -ErrorAction SilentlyContinue
}

function Fail-Vds([string]$message) { throw [System.InvalidOperationException]::new($message) }

function Invoke-Line([string]$line) {
    $t = $line.Trim()
    if ($t -eq '' -or $t -match '^(rem|#)\b') { return $true }
    $words = @($t -split '\s+')
    $verb = $words[0].ToLowerInvariant()
    $object = if ($words.Count -gt 1) { $words[1].ToLowerInvariant() } else { '' }
    $opts = Get-Options (($words | Select-Object -Skip 1) -join ' ')
    $noerr = $opts.ContainsKey('noerr')
    try {
        switch -Regex ($verb) {
            '^exit$' { return $false }
            '^rescan$' { Say 'Please wait while DiskPart scans your configuration...', '', 'DiskPart has finished scanning your configuration.', ''; return $true }
            '^sel(ect)?$' {
                $n = if ($words.Count -gt 2) { $words[2] } else { '' }
                switch -Regex ($object) {
                    '^disk$' {
                        $d = Get-Disk -Number ([int]$n) -ErrorAction SilentlyContinue
                        if ($n -notmatch '^\d+$' -or -not $d) { $script:disk = $null; $script:part = $null; Say 'The disk you specified is not valid.', '', 'There is no disk selected.', ''; return $true }
                        $script:disk = [int]$n; $script:part = $null
                        Say "Disk $n is now the selected disk.", ''
                    }
                    '^part(ition)?$' {
                        if ($null -eq $disk) { Say 'There is no disk selected to set the partition.', 'Please select a disk and try again.', ''; return $true }
                        $p = if ($n -match '^\d+$') { Get-Partition -DiskNumber $disk -PartitionNumber ([int]$n) -ErrorAction SilentlyContinue }
                        if (-not $p) { $script:part = $null; Say 'The partition you specified is not valid.', 'Please select a valid partition.', '', 'There is no partition selected.', ''; return $true }
                        $script:part = [int]$n
                        Say "Partition $n is now the selected partition.", ''
                    }
                    '^vol(ume)?$' {
                        $p = if ($n -match '^[A-Za-z]:?$') { Get-Partition -DriveLetter $n[0] -ErrorAction SilentlyContinue }
                        if (-not $p) { Say 'The volume you selected is not valid or does not exist.', ''; return $true }
                        $script:disk = [int]$p.DiskNumber; $script:part = [int]$p.PartitionNumber
                        Say "Volume is now the selected volume.", ''
                    }
                    default { Say 'The arguments specified for this command are not valid.', ''; $script:exitCode = 5; return $false }
                }
            }
            '^assign$' {
                $p = Get-SelectedPartition
                if (-not $p) { Say 'There is no volume selected.', 'Please select a volume and try again.', ''; return $true }
                if ($opts['letter']) { Add-PartitionAccessPath -InputObject $p -AccessPath ("$($opts['letter'])".Substring(0, 1) + ':\') }
                elseif ($opts['mount']) { Add-PartitionAccessPath -InputObject $p -AccessPath $opts['mount'] }
                else { Add-PartitionAccessPath -InputObject $p -AssignDriveLetter }
                Say 'DiskPart successfully assigned the drive letter or mount point.', ''
            }
            '^remove$' {
                $p = Get-SelectedPartition
                if (-not $p) { Say 'There is no volume selected.', 'Please select a volume and try again.', ''; return $true }
                $letter = if ($opts['letter']) { "$($opts['letter'])".Substring(0, 1) } else { "$($p.DriveLetter)".Trim([char]0) }
                if ($opts['mount']) { Remove-PartitionAccessPath -InputObject $p -AccessPath $opts['mount'] }
                elseif ($letter) { Remove-PartitionAccessPath -InputObject $p -AccessPath ($letter + ':\') }
                else { Fail-Vds 'The drive letter or mount point is not valid.' }
                Say 'DiskPart successfully removed the drive letter or mount point.', ''
            }
            '^format$' {
                $p = Get-SelectedPartition
                if (-not $p) { Say 'There is no volume selected.', 'Please select a volume and try again.', ''; return $true }
                $fs = if ($opts['fs']) { $opts['fs'] } else { 'NTFS' }
                $label = if ($opts.ContainsKey('label')) { [string]$opts['label'] } else { '' }
                # unit=<n> "Overrides the default allocation unit size" ("format", diskpart in the
                # Windows Commands reference): bytes, or kilobytes with K. A size the file system
                # cannot take is refused by the format itself, as Format-Volume refuses it.
                $unit = if ($opts['unit']) { "$($opts['unit'])" } else { '' }
                $size = 0
                if ($unit -match '^(\d+)(K)?$') { $size = [uint32]$Matches[1] * $(if ($Matches[2]) { 1024 } else { 1 }) }
                $params = @{ FileSystem = $fs; NewFileSystemLabel = $label; Force = $true; Confirm = $false }
                if ($size) { $params.AllocationUnitSize = $size }
                if ($fs -ieq 'FAT32' -and [uint64]$p.Size -gt 32GB) { Fail-Vds 'The volume size is too big.' }
                # Longer than SetVolumeLabel takes (32 characters, FAT 11; exFAT 15): VDS_E_BAD_LABEL
                # (VDS return codes, Microsoft's documentation).
                $maxLabel = switch ($fs.ToLowerInvariant()) { 'fat' { 11 } 'fat32' { 11 } 'exfat' { 15 } default { 32 } }
                if ($label.Length -gt $maxLabel) { Fail-Vds 'The volume label is not valid.' }
                $p | Format-Volume @params | Out-Null
                Say '  100 percent completed', '', 'DiskPart successfully formatted the volume.', ''
            }
            '^create$' {
                if ($null -eq $disk) { Say 'There is no disk selected to create the partition.', 'Please select a disk and try again.', ''; return $true }
                $d = Get-Disk -Number $disk
                $params = @{ DiskNumber = $disk }
                if ($opts['size']) { $params.Size = [uint64]$opts['size'] * $MiB } else { $params.UseMaximumSize = $true }
                if ($opts['offset']) { $params.Offset = [uint64]$opts['offset'] * 1024 }
                $kind = if ($words.Count -gt 2) { $words[2].ToLowerInvariant() } else { '' }
                if ($object -notmatch '^part(ition)?$') { Say 'The arguments specified for this command are not valid.', ''; $script:exitCode = 5; return $false }
                switch ($kind) {
                    'efi' {
                        if ("$($d.PartitionStyle)" -ne 'GPT') { Fail-Vds 'The specified partition type is not valid.' }
                        $params.GptType = $ESP
                    }
                    'msr' {
                        if ("$($d.PartitionStyle)" -ne 'GPT') { Fail-Vds 'The specified partition type is not valid.' }
                        $params.GptType = $MSR
                    }
                    'extended' {
                        # One extended partition per MBR disk ("create partition extended",
                        # Windows Commands reference).
                        if ("$($d.PartitionStyle)" -ne 'MBR') { Fail-Vds 'The specified partition type is not valid.' }
                        $params.MbrType = '5'
                    }
                    'logical' {
                        $lp = @{ DiskNumber = $disk }
                        if ($params.Size) { $lp.Size = $params.Size }
                        if ($params.Offset) { $lp.Offset = $params.Offset }
                        try {
                            $p = New-SimLogicalPartition @lp
                        } catch {
                            if ($_.Exception.Message -match 'capacity') { Fail-Vds 'There is not enough usable space for this operation.' }
                            throw
                        }
                        $script:part = [int]$p.PartitionNumber
                        Say 'DiskPart succeeded in creating the specified partition.', ''
                        return $true
                    }
                    'primary' {
                        if ($opts['id']) {
                            if ("$($d.PartitionStyle)" -eq 'GPT') { $params.GptType = $opts['id'] } else { $params.MbrType = [string][Convert]::ToInt32(($opts['id'] -replace '^0x', ''), 16) }
                        }
                    }
                    default { Say 'The arguments specified for this command are not valid.', ''; $script:exitCode = 5; return $false }
                }
                try {
                    $p = New-Partition @params
                } catch {
                    if ($_.Exception.Message -match 'capacity') { Fail-Vds 'There is not enough usable space for this operation.' }
                    throw
                }
                if ($kind -ne 'primary' -and $kind -ne 'extended' -and "$($p.DriveLetter)".Trim([char]0)) {
                    # diskpart does not mount EFI and reserved partitions.
                    Remove-PartitionAccessPath -InputObject $p -AccessPath ("$($p.DriveLetter)" + ':\')
                }
                $script:part = [int]$p.PartitionNumber
                Say 'DiskPart succeeded in creating the specified partition.', ''
            }
            '^del(ete)?$' {
                $p = Get-SelectedPartition
                if (-not $p) { Say 'There is no partition selected.', 'Please select a partition and try again.', ''; return $true }
                if (($p.IsSystem -or $p.IsBoot) -or ("$($p.GptType)" -ne '' -and "$($p.GptType)" -ne '{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}' -and -not $opts['override'])) {
                    Fail-Vds 'Cannot delete a protected partition without the force protected parameter set.'
                }
                Remove-Partition -InputObject $p -Confirm:$false
                $script:part = $null
                Say 'DiskPart successfully deleted the selected partition.', ''
            }
            '^clean$' {
                if ($null -eq $disk) { Say 'There is no disk selected.', 'Please select a disk and try again.', ''; return $true }
                $d = Get-Disk -Number $disk
                if ("$($d.PartitionStyle)" -ne 'RAW') { Clear-Disk -Number $disk -RemoveData -RemoveOEM -Confirm:$false }
                $script:part = $null
                Say 'DiskPart succeeded in cleaning the disk.', ''
            }
            '^convert$' {
                if ($null -eq $disk) { Say 'There is no disk selected.', 'Please select a disk and try again.', ''; return $true }
                $style = $object.ToUpperInvariant()
                if (@('GPT', 'MBR') -notcontains $style) { Say 'The arguments specified for this command are not valid.', ''; $script:exitCode = 5; return $false }
                $d = Get-Disk -Number $disk
                if ("$($d.PartitionStyle)" -eq 'RAW') { Initialize-Disk -Number $disk -PartitionStyle $style -Confirm:$false }
                elseif ("$($d.PartitionStyle)" -ne $style) {
                    if (@(Get-Partition -DiskNumber $disk -ErrorAction SilentlyContinue | Where-Object { "$($_.GptType)" -ne $MSR }).Count) {
                        Fail-Vds 'The specified disk is not convertible. CDROMs and DVDs are examples of disks that are not convertible.'
                    }
                    Set-Disk -Number $disk -PartitionStyle $style
                }
                Say "DiskPart successfully converted the selected disk to $style format.", ''
            }
            '^(active|inactive)$' {
                $p = Get-SelectedPartition
                if (-not $p) { Say 'There is no partition selected.', 'Please select a partition and try again.', ''; return $true }
                $d = Get-Disk -Number $disk
                if ("$($d.PartitionStyle)" -ne 'MBR') { Fail-Vds 'The selected disk is not a fixed MBR disk.' }
                Set-Partition -InputObject $p -IsActive ($verb -eq 'active')
                Say "DiskPart marked the current partition as $verb.", ''
            }
            '^online$' { Set-Disk -Number $disk -IsOffline $false; Say 'DiskPart successfully onlined the selected disk.', '' }
            '^offline$' { Set-Disk -Number $disk -IsOffline $true; Say 'DiskPart successfully offlined the selected disk.', '' }
            '^attributes$' {
                if ($t -match 'clear\s+readonly') { Set-Disk -Number $disk -IsReadOnly $false; Say 'Disk attributes cleared successfully.', '' }
                elseif ($t -match 'set\s+readonly') { Set-Disk -Number $disk -IsReadOnly $true; Say 'Disk attributes set successfully.', '' }
            }
            '^list$' {
                switch -Regex ($object) {
                    '^disk$' {
                        Say '  Disk ###  Status         Size     Free     Dyn  Gpt', '  --------  -------------  -------  -------  ---  ---'
                        foreach ($d in Get-Disk) {
                            $mark = if ($d.Number -eq $disk) { '*' } else { ' ' }
                            $gpt = if ("$($d.PartitionStyle)" -eq 'GPT') { '*' } else { ' ' }
                            Say ('{0} Disk {1,-3}  {2,-13}  {3,5} GB  {4,5} GB        {5}' -f $mark, $d.Number, $d.OperationalStatus, [math]::Round($d.Size / 1GB), [math]::Round($d.LargestFreeExtent / 1GB), $gpt)
                        }
                        Say ''
                    }
                    '^part(ition)?$' {
                        Say '  Partition ###  Type              Size     Offset', '  -------------  ----------------  -------  -------'
                        foreach ($p in Get-Partition -DiskNumber $disk -ErrorAction SilentlyContinue) {
                            $mark = if ($p.PartitionNumber -eq $part) { '*' } else { ' ' }
                            Say ('{0} Partition {1,-3}  {2,-16}  {3,5} MB  {4,5} MB' -f $mark, $p.PartitionNumber, $p.Type, [math]::Round($p.Size / 1MB), [math]::Round($p.Offset / 1MB))
                        }
                        Say ''
                    }
                    default {
                        Say '  Volume ###  Ltr  Label        Fs     Size', '  ----------  ---  -----------  -----  -------'
                        $k = 0
                        foreach ($v in Get-Volume) { Say ('  Volume {0,-3}  {1,-3}  {2,-11}  {3,-5}  {4,5} MB' -f $k, "$($v.DriveLetter)".Trim([char]0), $v.FileSystemLabel, $v.FileSystem, [math]::Round($v.Size / 1MB)); $k++ }
                        Say ''
                    }
                }
            }
            default {
                Say 'The arguments specified for this command are not valid.', 'For more information on the command type: HELP', ''
                $script:exitCode = 5
                return $false
            }
        }
    } catch {
        if ($noerr) { return $true }
        # The cmdlets' messages carry a Storage "Activity ID" line, which diskpart does not print.
        Say 'Virtual Disk Service error:', (($_.Exception.Message -split '\r?\n')[0]), ''
        $script:exitCode = 4
        return $false
    }
    $true
}

$script:exitCode = 0
foreach ($line in $lines) {
    if (-not (Invoke-Line $line)) { break }
}
Say 'Leaving DiskPart...'
Save-RunEnd
exit $script:exitCode
