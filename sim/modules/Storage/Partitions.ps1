# Stand-in Storage cmdlets for partitions, drive letters and access paths.

function New-SimPartitionRecord($s, $d, [uint64]$offset, [uint64]$size, $gptType, $mbrType) {
    $noVolume = ($d.PartitionStyle -eq 'GPT' -and "$gptType" -eq $script:GptTypes.Msr) -or
                ($d.PartitionStyle -eq 'MBR' -and @(5, 15) -contains [int]$mbrType)
    $vol = $null
    if (-not $noVolume) {
        $id = New-SimId $s
        $vol = [pscustomobject][ordered]@{
            Guid = "{$([guid]::NewGuid())}"; FileSystem = ''; FileSystemLabel = ''; HealthStatus = 'Healthy'
            AllocationUnitSize = 0; extra_used = 0; errors = $false; dir = "volumes/v$id"
        }
        [void][System.IO.Directory]::CreateDirectory((Get-SimVolumePath $vol))
    }
    [pscustomobject][ordered]@{
        Offset = $offset; Size = $size
        GptType = if ($d.PartitionStyle -eq 'GPT') { "$gptType".ToLowerInvariant() } else { $null }
        MbrType = if ($d.PartitionStyle -eq 'GPT') { $null } else { [int]$mbrType }
        Guid = if ($d.PartitionStyle -eq 'GPT') { "{$([guid]::NewGuid())}" } else { $null }
        DriveLetter = ''; AccessPaths = @()
        IsActive = $false; IsBoot = $false; IsSystem = $false; IsHidden = $false; IsReadOnly = $false
        NoDefaultDriveLetter = $false; IsShadowCopy = $false
        volume = $vol
    }
}

# Deletes a partition's volume directory and the shadow copies taken of it.
function Remove-SimPartitionFiles($s, $p) {
    if ($null -eq $p.volume) { return }
    $dir = Get-SimVolumePath $p.volume
    if ([System.IO.Directory]::Exists($dir)) { Remove-Item -LiteralPath $dir -Recurse -Force }
    Remove-SimShadowCopiesOf $s $p.volume
}

function Set-SimPartitionsSorted($d) {
    $d.partitions = @($d.partitions | Sort-Object { [uint64]$_.Offset })
}

function Get-SimPartitionNumber($d, $p) {
    $parts = @($d.partitions)
    for ($i = 0; $i -lt $parts.Count; $i++) { if ([object]::ReferenceEquals($parts[$i], $p)) { return $i + 1 } }
    0
}

function Get-SimFreeLetter($s) {
    $used = Get-SimUsedLetters $s
    # The mount manager hands out only letters no drive holds: an optical drive's or a network
    # share's letter is taken too (state.json "logical_drives").
    foreach ($o in @($s.logical_drives)) { if ("$($o.DriveLetter)" -ne '') { $used["$($o.DriveLetter)".ToUpperInvariant()] = $true } }
    foreach ($c in [char[]]'CDEFGHIJKLMNOPQRSTUVWXYZ') { if (-not $used.ContainsKey([string]$c)) { return [string]$c } }
    $null
}

# Gives a partition a drive letter, as Set-Partition -NewDriveLetter and Add-PartitionAccessPath do.
function Set-SimLetter($s, $ref, [string]$letter, [switch]$AddOnly) {
    $l = $letter.ToUpperInvariant()
    if ($l -notmatch '^[A-Z]$') { Fail 'The access path is not valid.' 'InvalidArgument' }
    $p = $ref.Part
    if ($null -eq $p.volume) { Fail 'The access path is not valid.' 'InvalidArgument' }
    if ($p.IsHidden -and -not $global:SimViaDiskpart) { Fail 'Cannot assign access paths to hidden partitions.' }
    if ("$($p.DriveLetter)" -eq $l) {
        if ($AddOnly) { Fail 'The requested access path is already in use.' 'ResourceExists' }
        return
    }
    if ((Get-SimUsedLetters $s).ContainsKey($l)) { Fail 'The requested access path is already in use.' 'ResourceExists' }
    if ($AddOnly -and "$($p.DriveLetter)" -ne '') { Fail 'Cannot assign multiple drive letters to a partition.' }
    $p.DriveLetter = $l
}

function Select-SimPartitionRef($s, $bound, $InputObject) {
    if ($null -ne $InputObject) { return Find-SimPartitionFromObject $s $InputObject }
    if ($bound.ContainsKey('DiskNumber') -and $bound.ContainsKey('PartitionNumber')) {
        return Find-SimPartition $s $bound['DiskNumber'] $bound['PartitionNumber']
    }
    if ($bound.ContainsKey('DriveLetter')) { return Find-SimPartitionByLetter $s $bound['DriveLetter'] }
    Fail 'The parameter is incorrect.' 'InvalidArgument'
}

function Get-Partition {
    [CmdletBinding()]
    param(
        [Parameter(Position = 0)] [uint32[]] $DiskNumber,
        [Parameter(Position = 1)] [uint32[]] $PartitionNumber,
        [char[]] $DriveLetter, [string[]] $DiskId, [uint64[]] $Offset,
        [Parameter(ValueFromPipeline)] [Alias('Disk', 'Volume')] [psobject] $InputObject
    )
    process {
        Invoke-SimCmdlet $PSCmdlet 'Get-Partition' {
            $s = Get-SimState
            $refs = @(Get-SimPartitionRefs $s)
            if ($null -ne $InputObject) {
                if (@($InputObject.PSObject.TypeNames) -match 'MSFT_Disk$') {
                    $d = Find-SimDisk $s $InputObject.Number
                    $refs = @($refs | Where-Object { [int]$_.Disk.Number -eq [int]$d.Number })
                } else {
                    $refs = @(Find-SimPartitionFromObject $s $InputObject)
                }
                foreach ($r in $refs) { ConvertTo-SimPartition $r.Disk $r.Part $r.Number }
                return
            }
            if ($DriveLetter) {
                foreach ($l in $DriveLetter) {
                    $r = Find-SimPartitionByLetter $s $l
                    ConvertTo-SimPartition $r.Disk $r.Part $r.Number
                }
                return
            }
            if ($null -ne $DiskNumber) {
                foreach ($n in $DiskNumber) {
                    $null = Find-SimDisk $s $n
                    $mine = @($refs | Where-Object { [int]$_.Disk.Number -eq [int]$n })
                    if (-not $mine.Count) { Fail (Get-NotFoundMessage 'MSFT_Partition' 'DiskNumber' $n) 'ObjectNotFound' }
                    if ($null -ne $PartitionNumber) {
                        foreach ($pn in $PartitionNumber) {
                            $r = Find-SimPartition $s $n $pn
                            ConvertTo-SimPartition $r.Disk $r.Part $r.Number
                        }
                    } else {
                        foreach ($r in $mine) { ConvertTo-SimPartition $r.Disk $r.Part $r.Number }
                    }
                }
                return
            }
            if ($null -ne $PartitionNumber) { $refs = @($refs | Where-Object { $PartitionNumber -contains [uint32]$_.Number }) }
            if ($DiskId) { $refs = @($refs | Where-Object { $DiskId -contains (Get-SimDiskPath $_.Disk) }) }
            if ($null -ne $Offset) { $refs = @($refs | Where-Object { $Offset -contains [uint64]$_.Part.Offset }) }
            foreach ($r in $refs) { ConvertTo-SimPartition $r.Disk $r.Part $r.Number }
        }
    }
}

function ConvertTo-SimMbrType($value) {
    if ($null -eq $value -or "$value" -eq '') { return 7 }
    $map = @{ FAT12 = 1; FAT16 = 4; Extended = 5; Huge = 6; IFS = 7; FAT32 = 12 }
    if ($map.ContainsKey("$value")) { return $map["$value"] }
    $n = 0
    if ([int]::TryParse("$value", [ref]$n)) { return $n }
    Fail 'The parameter is incorrect.' 'InvalidArgument'
}

function New-Partition {
    [CmdletBinding()]
    param(
        [Parameter(Position = 0)] [uint32] $DiskNumber,
        [string] $DiskId, [string] $DiskPath,
        [Parameter(ValueFromPipeline)] [psobject] $InputObject,
        [uint64] $Offset, [uint64] $Size, [switch] $UseMaximumSize, [uint32] $Alignment,
        [char] $DriveLetter, [switch] $AssignDriveLetter,
        [string] $MbrType, [string] $GptType, [switch] $IsHidden, [switch] $IsActive
    )
    process {
        $bound = $PSBoundParameters
        Invoke-SimCmdlet $PSCmdlet 'New-Partition' -Mutating {
            $result = Update-SimState {
                param($s)
                $d = if ($null -ne $InputObject) { Find-SimDisk $s $InputObject.Number }
                     elseif ($bound.ContainsKey('DiskNumber')) { Find-SimDisk $s $DiskNumber }
                     else { @(Select-SimDisks $s $null @($DiskId) $null $null @($DiskPath) $null)[0] }
                if ([uint64]$d.Size -eq 0) { Fail 'The device is not ready.' }
                Assert-SimDiskWritable $d
                if ($d.PartitionStyle -eq 'RAW') { Fail 'The disk has not been initialized.' }
                $gpt = $d.PartitionStyle -eq 'GPT'
                if ($bound.ContainsKey('DriveLetter') -and $AssignDriveLetter) { Fail 'The parameter is incorrect.' 'InvalidArgument' }
                if ($gpt -and $bound.ContainsKey('MbrType')) { Fail 'The parameter is incorrect.' 'InvalidArgument' }
                if (-not $gpt -and $bound.ContainsKey('GptType')) { Fail 'The parameter is incorrect.' 'InvalidArgument' }
                if ($gpt -and $IsActive) { Fail 'The parameter is incorrect.' 'InvalidArgument' }
                if (-not $UseMaximumSize -and -not $bound.ContainsKey('Size')) { Fail 'The parameter is incorrect.' 'InvalidArgument' }
                $sector = [uint64]$d.LogicalSectorSize
                $type = if ($gpt) { if ($GptType) { $GptType.ToLowerInvariant() } else { $script:GptTypes.Basic } } else { ConvertTo-SimMbrType $MbrType }
                if ($gpt -and $type -notmatch '^\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\}$') { Fail 'The parameter is incorrect.' 'InvalidArgument' }
                # An MBR table has four entries: primary partitions and at most one extended
                # partition that holds the logical drives. MSFT_Disk.CreatePartition returns 41004
                # "The partition limit for this disk has been reached." (Microsoft's Storage
                # management API documentation).
                if (-not $gpt -and @($d.partitions | Where-Object { -not (Test-SimLogical $_) }).Count -ge 4) {
                    Fail 'The partition limit for this disk has been reached.'
                }
                if (-not $gpt -and (Test-SimExtended ([pscustomobject]@{ MbrType = $type })) -and @($d.partitions | Where-Object { Test-SimExtended $_ }).Count) {
                    Fail 'The parameter is incorrect.' 'InvalidArgument'
                }
                $extents = @(Get-SimFreeExtents $d)
                if ($bound.ContainsKey('Offset')) {
                    if ($Offset % $sector -ne 0) { Fail 'The parameter is incorrect.' 'InvalidArgument' }
                    $gap = $extents | Where-Object { $Offset -ge $_.Offset -and $Offset -lt $_.Offset + $_.Size } | Select-Object -First 1
                    if (-not $gap) { Fail 'Not enough available capacity' }
                    $start = $Offset
                    $room = $gap.Offset + $gap.Size - $Offset
                } else {
                    $gap = if ($UseMaximumSize) { $extents | Sort-Object Size -Descending | Select-Object -First 1 }
                           else { $extents | Where-Object { $_.Size -ge $Size } | Select-Object -First 1 }
                    if (-not $gap) { Fail 'Not enough available capacity' }
                    $start = $gap.Offset
                    $room = $gap.Size
                }
                $len = if ($UseMaximumSize) { $room } else { $Size }
                if ($len -eq 0 -or $len -gt $room) { Fail 'Not enough available capacity' }
                if ($len % $sector -ne 0) { Fail 'The parameter is incorrect.' 'InvalidArgument' }
                $p = New-SimPartitionRecord $s $d $start $len $type $type
                if (-not $gpt -and $IsActive) {
                    foreach ($o in @($d.partitions)) { $o.IsActive = $false }
                    $p.IsActive = $true
                }
                if ($IsHidden) { $p.IsHidden = $true }
                $d.partitions = @($d.partitions) + $p
                Set-SimPartitionsSorted $d
                $ref = [pscustomobject]@{ Disk = $d; Part = $p; Number = (Get-SimPartitionNumber $d $p) }
                if ($bound.ContainsKey('DriveLetter')) {
                    Set-SimLetter $s $ref ([string]$DriveLetter)
                } elseif ($null -ne $p.volume -and -not $p.IsHidden -and ($AssignDriveLetter -or ($s.auto_letters -and (Test-SimDataPartition $d $p)))) {
                    # Windows mounts a new data partition under the next free letter by itself.
                    $free = Get-SimFreeLetter $s
                    if ($free) { $p.DriveLetter = $free }
                }
                [pscustomobject]@{ Disk = [int]$d.Number; Number = $ref.Number }
            }
            $r = Find-SimPartition (Get-SimState) $result.Disk $result.Number
            ConvertTo-SimPartition $r.Disk $r.Part $r.Number
        }
    }
}

function Remove-Partition {
    [CmdletBinding(SupportsShouldProcess, ConfirmImpact = 'High')]
    param(
        [Parameter(Position = 0)] [uint32] $DiskNumber,
        [Parameter(Position = 1)] [uint32] $PartitionNumber,
        [char] $DriveLetter,
        [Parameter(ValueFromPipeline)] [psobject] $InputObject,
        [switch] $PassThru
    )
    process {
        $bound = $PSBoundParameters
        Invoke-SimCmdlet $PSCmdlet 'Remove-Partition' -Mutating {
            $r = Select-SimPartitionRef (Get-SimState) $bound $InputObject
            if (-not $PSCmdlet.ShouldProcess("Disk $($r.Disk.Number) partition $($r.Number)", 'Remove-Partition')) { return }
            Update-SimState {
                param($s)
                $ref = Find-SimPartition $s $r.Disk.Number $r.Number
                Assert-SimDiskWritable $ref.Disk
                if (Test-SimCriticalPartition $ref.Part) { Fail 'The operation is not allowed on a system or critical partition.' }
                # The extended partition goes only once its logical drives are gone ("delete
                # partition", Windows Commands reference: logical drives first).
                if ((Test-SimExtended $ref.Part) -and @($ref.Disk.partitions | Where-Object { Test-SimLogical $_ }).Count) {
                    Fail 'The extended partition is not empty.'
                }
                Remove-SimPartitionFiles $s $ref.Part
                $ref.Disk.partitions = @($ref.Disk.partitions | Where-Object { -not [object]::ReferenceEquals($_, $ref.Part) })
            } | Out-Null
        }
    }
}

function Get-SimSupportedSize($d, $p) {
    $size = [uint64]$p.Size
    $end = [uint64]$p.Offset + $size
    $max = $size
    foreach ($e in (Get-SimFreeExtents $d)) {
        if ($e.Offset -ge $end -and $e.Offset -lt $end + $script:MiB) { $max = $e.Offset + $e.Size - [uint64]$p.Offset }
    }
    $fs = "$($p.volume.FileSystem)"
    if ($fs -match '^(FAT|FAT32|exFAT)$') { $min = $size; $max = $size }
    elseif ($fs -eq 'ReFS') { $min = $size }
    elseif ($fs -eq 'NTFS') {
        $used = Get-SimUsedBytes $p.volume
        $need = [uint64]([Math]::Ceiling(($used * 1.05 + 16 * $script:MiB) / $script:MiB)) * $script:MiB
        $min = [Math]::Min($size, [Math]::Max($need, 8 * $script:MiB))
    } else { $min = $script:MiB }
    [pscustomobject]@{ SizeMin = [uint64]$min; SizeMax = [uint64]$max }
}

function Get-PartitionSupportedSize {
    [CmdletBinding()]
    param(
        [Parameter(Position = 0)] [uint32] $DiskNumber,
        [Parameter(Position = 1)] [uint32] $PartitionNumber,
        [char] $DriveLetter,
        [Parameter(ValueFromPipeline)] [psobject] $InputObject
    )
    process {
        $bound = $PSBoundParameters
        # The size range comes from the volume's file system, which Windows asks only for an
        # administrator: without rights the cmdlet fails like the changing ones do ("Access to a
        # CIM resource was not available to the client.", MSFT_Partition GetSupportedSize returns
        # Access denied (40001) in Microsoft's Storage management API documentation).
        Invoke-SimCmdlet $PSCmdlet 'Get-PartitionSupportedSize' -Mutating {
            $r = Select-SimPartitionRef (Get-SimState) $bound $InputObject
            Get-SimSupportedSize $r.Disk $r.Part
        }
    }
}

function Resize-Partition {
    [CmdletBinding(SupportsShouldProcess, ConfirmImpact = 'High')]
    param(
        [Parameter(Position = 0)] [uint32] $DiskNumber,
        [Parameter(Position = 1)] [uint32] $PartitionNumber,
        [char] $DriveLetter,
        [Parameter(ValueFromPipeline)] [psobject] $InputObject,
        [Parameter(Mandatory)] [uint64] $Size,
        [switch] $PassThru
    )
    process {
        $bound = $PSBoundParameters
        Invoke-SimCmdlet $PSCmdlet 'Resize-Partition' -Mutating {
            $r = Select-SimPartitionRef (Get-SimState) $bound $InputObject
            if (-not $PSCmdlet.ShouldProcess("Disk $($r.Disk.Number) partition $($r.Number)", 'Resize-Partition')) { return }
            Update-SimState {
                param($s)
                $ref = Find-SimPartition $s $r.Disk.Number $r.Number
                Assert-SimDiskWritable $ref.Disk
                if ($ref.Part.volume.errors) { Fail 'The volume has errors. Repair the volume and try again.' }
                if ($Size -eq [uint64]$ref.Part.Size) { Fail 'The partition is already the requested size.' }
                $range = Get-SimSupportedSize $ref.Disk $ref.Part
                if ($Size -gt $range.SizeMax) { Fail 'Not enough available capacity' }
                if ($Size -lt $range.SizeMin) { Fail 'Size Not Supported' }
                if ($Size % [uint64]$ref.Disk.LogicalSectorSize -ne 0) { Fail 'The parameter is incorrect.' 'InvalidArgument' }
                $ref.Part.Size = $Size
            } | Out-Null
            if ($PassThru) {
                $n = Find-SimPartition (Get-SimState) $r.Disk.Number $r.Number
                ConvertTo-SimPartition $n.Disk $n.Part $n.Number
            }
        }
    }
}

function Set-Partition {
    [CmdletBinding(SupportsShouldProcess)]
    param(
        [Parameter(Position = 0)] [uint32] $DiskNumber,
        [Parameter(Position = 1)] [uint32] $PartitionNumber,
        [char] $DriveLetter,
        [Parameter(ValueFromPipeline)] [psobject] $InputObject,
        [char] $NewDriveLetter,
        [bool] $IsOffline, [bool] $IsReadOnly, [bool] $NoDefaultDriveLetter, [bool] $IsActive,
        [bool] $IsHidden, [bool] $IsShadowCopy, [bool] $IsDAX,
        [uint16] $MbrType, [string] $GptType
    )
    process {
        $bound = $PSBoundParameters
        Invoke-SimCmdlet $PSCmdlet 'Set-Partition' -Mutating {
            $r = Select-SimPartitionRef (Get-SimState) $bound $InputObject
            if (-not $PSCmdlet.ShouldProcess("Disk $($r.Disk.Number) partition $($r.Number)", 'Set-Partition')) { return }
            Update-SimState {
                param($s)
                $ref = Find-SimPartition $s $r.Disk.Number $r.Number
                $d = $ref.Disk; $p = $ref.Part
                $gpt = $d.PartitionStyle -eq 'GPT'
                Assert-SimDiskWritable $d
                if ($bound.ContainsKey('GptType')) {
                    if (-not $gpt -or $GptType -notmatch '^\{[0-9a-fA-F]{8}(-[0-9a-fA-F]{4}){3}-[0-9a-fA-F]{12}\}$') { Fail 'The parameter is incorrect.' 'InvalidArgument' }
                    $p.GptType = $GptType.ToLowerInvariant()
                }
                if ($bound.ContainsKey('MbrType')) {
                    if ($gpt) { Fail 'The parameter is incorrect.' 'InvalidArgument' }
                    $p.MbrType = [int]$MbrType
                }
                if ($bound.ContainsKey('IsActive')) {
                    if ($gpt) { Fail 'The parameter is incorrect.' 'InvalidArgument' }
                    if ($IsActive) { foreach ($o in @($d.partitions)) { $o.IsActive = $false } }
                    $p.IsActive = $IsActive
                }
                if ($bound.ContainsKey('IsHidden')) {
                    $p.IsHidden = $IsHidden
                    # A hidden partition is not mounted, so it keeps no drive letter.
                    if ($IsHidden) { $p.DriveLetter = '' }
                }
                if ($bound.ContainsKey('IsReadOnly')) { $p.IsReadOnly = $IsReadOnly }
                # NoDefaultDriveLetter is the GPT basic data attribute 0x8000000000000000
                # (GPT_BASIC_DATA_ATTRIBUTE_NO_DRIVE_LETTER: PARTITION_INFORMATION_GPT and diskpart's
                # "gpt attributes", Microsoft's documentation). MSFT_Partition SetAttributes: it "is
                # only honored for GPT disks", and 41006 "The parameter is not valid for this type
                # of partition." is its refusal.
                if ($bound.ContainsKey('NoDefaultDriveLetter')) {
                    if (-not $gpt) { Fail 'The parameter is not valid for this type of partition.' 'InvalidArgument' }
                    $p.NoDefaultDriveLetter = $NoDefaultDriveLetter
                }
                if ($bound.ContainsKey('IsShadowCopy')) { $p.IsShadowCopy = $IsShadowCopy }
                if ($bound.ContainsKey('NewDriveLetter')) { Set-SimLetter $s $ref ([string]$NewDriveLetter) }
            } | Out-Null
        }
    }
}

function Add-PartitionAccessPath {
    [CmdletBinding(SupportsShouldProcess)]
    param(
        [Parameter(Position = 0)] [uint32] $DiskNumber,
        [Parameter(Position = 1)] [uint32] $PartitionNumber,
        [char] $DriveLetter,
        [Parameter(ValueFromPipeline)] [psobject] $InputObject,
        [Parameter(Position = 2)] [string] $AccessPath,
        [switch] $AssignDriveLetter, [switch] $PassThru
    )
    process {
        $bound = $PSBoundParameters
        Invoke-SimCmdlet $PSCmdlet 'Add-PartitionAccessPath' -Mutating {
            $r = Select-SimPartitionRef (Get-SimState) $bound $InputObject
            if (-not $PSCmdlet.ShouldProcess("Disk $($r.Disk.Number) partition $($r.Number)", 'Add-PartitionAccessPath')) { return }
            Update-SimState {
                param($s)
                $ref = Find-SimPartition $s $r.Disk.Number $r.Number
                Assert-SimDiskWritable $ref.Disk
                # MSFT_Partition.AddAccessPath: 42004 "Cannot assign access paths to hidden
                # partitions." diskpart's assign is not bound by it: Microsoft's own partitioning
                # steps give the EFI system partition its S: with it.
                if ($ref.Part.IsHidden -and -not $global:SimViaDiskpart) { Fail 'Cannot assign access paths to hidden partitions.' }
                if ($AssignDriveLetter) {
                    $free = Get-SimFreeLetter $s
                    if (-not $free) { Fail 'There are no drive letters available.' }
                    Set-SimLetter $s $ref $free -AddOnly
                } elseif ($AccessPath -match '^([A-Za-z]):\\?$') {
                    Set-SimLetter $s $ref $Matches[1] -AddOnly
                } elseif ($AccessPath -match '^[A-Za-z]:\\.+') {
                    if ($null -eq $ref.Part.volume) { Fail 'The access path is not valid.' 'InvalidArgument' }
                    $target = Resolve-SimPath $AccessPath $s
                    if (-not $target -or -not [System.IO.Directory]::Exists($target)) { Fail 'The access path is not valid.' 'InvalidArgument' }
                    $all = @($s.disks | ForEach-Object { $_.partitions } | ForEach-Object { @($_.AccessPaths) })
                    if ($all -contains $AccessPath) { Fail 'The requested access path is already in use.' 'ResourceExists' }
                    $ref.Part.AccessPaths = @(@($ref.Part.AccessPaths) + $AccessPath | Where-Object { $_ })
                } else {
                    Fail 'The access path is not valid.' 'InvalidArgument'
                }
            } | Out-Null
        }
    }
}

function Remove-PartitionAccessPath {
    [CmdletBinding(SupportsShouldProcess)]
    param(
        [Parameter(Position = 0)] [uint32] $DiskNumber,
        [Parameter(Position = 1)] [uint32] $PartitionNumber,
        [char] $DriveLetter,
        [Parameter(ValueFromPipeline)] [psobject] $InputObject,
        [Parameter(Position = 2, Mandatory)] [string] $AccessPath,
        [switch] $PassThru
    )
    process {
        $bound = $PSBoundParameters
        Invoke-SimCmdlet $PSCmdlet 'Remove-PartitionAccessPath' -Mutating {
            $r = Select-SimPartitionRef (Get-SimState) $bound $InputObject
            if (-not $PSCmdlet.ShouldProcess("Disk $($r.Disk.Number) partition $($r.Number)", 'Remove-PartitionAccessPath')) { return }
            Update-SimState {
                param($s)
                $ref = Find-SimPartition $s $r.Disk.Number $r.Number
                Assert-SimDiskWritable $ref.Disk
                if ($AccessPath -match '^([A-Za-z]):\\?$') {
                    if ("$($ref.Part.DriveLetter)" -ne $Matches[1].ToUpperInvariant()) { Fail 'The access path is not valid.' 'InvalidArgument' }
                    $ref.Part.DriveLetter = ''
                } elseif (@($ref.Part.AccessPaths) -contains $AccessPath) {
                    $ref.Part.AccessPaths = @($ref.Part.AccessPaths | Where-Object { $_ -ne $AccessPath })
                } else {
                    Fail 'The access path is not valid.' 'InvalidArgument'
                }
            } | Out-Null
        }
    }
}

# Room for logical drives inside the extended partition: each logical drive is preceded by its
# extended boot record, for which Windows leaves the megabyte in front of it ("create partition
# logical", Windows Commands reference; 1 MB alignment). Each extent is where a new logical drive's
# data can lie.
function Get-SimLogicalExtents($d, $ext) {
    $cursor = [uint64]$ext.Offset
    $end = [uint64]$ext.Offset + [uint64]$ext.Size
    $out = [System.Collections.Generic.List[object]]::new()
    foreach ($l in @($d.partitions | Where-Object { Test-SimLogical $_ } | Sort-Object { [uint64]$_.Offset })) {
        $o = [uint64]$l.Offset
        if ($o -ge $cursor + 2 * $script:MiB) { $out.Add([pscustomobject]@{ Offset = $cursor + $script:MiB; Size = $o - $script:MiB - $cursor - $script:MiB }) }
        $cursor = [uint64]([Math]::Ceiling(($o + [uint64]$l.Size) / $script:MiB) * $script:MiB)
    }
    if ($end -gt $cursor + $script:MiB) { $out.Add([pscustomobject]@{ Offset = $cursor + $script:MiB; Size = $end - $cursor - $script:MiB }) }
    $out.ToArray()
}

# diskpart's "create partition logical [size=] [offset=]": a logical drive in the disk's extended
# partition, type 0x06 until a file system is written ("create partition primary": without id=
# an MBR partition gets type 0x06). Size and Offset in bytes; 0 for none.
function New-SimLogicalPartition {
    [CmdletBinding()]
    param([uint32] $DiskNumber, [uint64] $Size, [uint64] $Offset)
    Invoke-SimCmdlet $PSCmdlet 'New-SimLogicalPartition' -Mutating {
        $result = Update-SimState {
            param($s)
            $d = Find-SimDisk $s $DiskNumber
            Assert-SimDiskWritable $d
            if ($d.PartitionStyle -ne 'MBR') { Fail 'The specified partition type is not valid.' }
            $ext = @($d.partitions | Where-Object { Test-SimExtended $_ })[0]
            if ($null -eq $ext) { Fail 'There is no extended partition on the disk.' }
            $extents = @(Get-SimLogicalExtents $d $ext)
            if ($Offset -gt 0) {
                $gap = $extents | Where-Object { $Offset -ge $_.Offset -and $Offset -lt $_.Offset + $_.Size } | Select-Object -First 1
                if (-not $gap) { Fail 'Not enough available capacity' }
                $start = $Offset; $room = $gap.Offset + $gap.Size - $Offset
            } else {
                $gap = if ($Size -gt 0) { $extents | Where-Object { $_.Size -ge $Size } | Select-Object -First 1 } else { $extents | Sort-Object Size -Descending | Select-Object -First 1 }
                if (-not $gap) { Fail 'Not enough available capacity' }
                $start = $gap.Offset; $room = $gap.Size
            }
            $len = if ($Size -gt 0) { $Size } else { $room }
            if ($len -eq 0 -or $len -gt $room) { Fail 'Not enough available capacity' }
            $p = New-SimPartitionRecord $s $d $start $len $null 6
            $p | Add-Member -NotePropertyName Logical -NotePropertyValue $true
            $d.partitions = @($d.partitions) + $p
            Set-SimPartitionsSorted $d
            if ($s.auto_letters) {
                $free = Get-SimFreeLetter $s
                if ($free) { $p.DriveLetter = $free }
            }
            [pscustomobject]@{ Disk = [int]$d.Number; Number = (Get-SimPartitionNumber $d $p) }
        }
        $r = Find-SimPartition (Get-SimState) $result.Disk $result.Number
        ConvertTo-SimPartition $r.Disk $r.Part $r.Number
    }
}
