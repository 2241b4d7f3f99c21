
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
# Windows PowerShell 5.1's type data for System.Array makes ConvertTo-Json write some arrays as
# {"value":[...],"Count":n}; without it every array is written as an array.
Remove-TypeData System.Array -ErrorAction SilentlyContinue
$ErrorActionPreference = 'SilentlyContinue'
$ProgressPreference = 'SilentlyContinue'
$disks = @(Get-Disk | ForEach-Object {
    [pscustomobject]@{
        Number = [int]$_.Number
        FriendlyName = "$($_.FriendlyName)"
        Model = "$($_.Model)"
        Serial = "$($_.SerialNumber)".Trim()
        Size = [uint64]$_.Size
        Allocated = [uint64]$_.AllocatedSize
        Style = "$($_.PartitionStyle)"
        Bus = "$($_.BusType)"
        Health = "$($_.HealthStatus)"
        Status = "$($_.OperationalStatus)"
        IsBoot = [bool]$_.IsBoot
        IsSystem = [bool]$_.IsSystem
        IsOffline = [bool]$_.IsOffline
        IsReadOnly = [bool]$_.IsReadOnly
        Sector = [uint32]$_.LogicalSectorSize
        Physical = [uint32]$_.PhysicalSectorSize
        Guid = "$($_.Guid)"
        Signature = "$($_.Signature)"
        UniqueId = "$($_.UniqueId)"
        Location = "$($_.Location)"
        Largest = [uint64]$_.LargestFreeExtent
    }
})
$parts = @(Get-Partition | ForEach-Object {
    $v = $null
    try { $v = $_ | Get-Volume -ErrorAction Stop } catch { $v = $null }
    $l = "$($_.DriveLetter)".Trim([char]0).Trim()
    $win = $false
    # The engine's Test-WindowsInstall asks the same: the file bcdboot builds a boot menu from.
    if ($l) { $win = Test-Path -LiteralPath ($l + ':\Windows\System32\config\BCD-Template') -PathType Leaf }
    [pscustomobject]@{
        Disk = [int]$_.DiskNumber
        Number = [int]$_.PartitionNumber
        Offset = [uint64]$_.Offset
        Size = [uint64]$_.Size
        Type = "$($_.Type)"
        GptType = "$($_.GptType)"
        MbrType = [int]$_.MbrType
        Letter = $l
        IsActive = [bool]$_.IsActive
        IsBoot = [bool]$_.IsBoot
        IsSystem = [bool]$_.IsSystem
        IsHidden = [bool]$_.IsHidden
        NoDefault = [bool]$_.NoDefaultDriveLetter
        ReadOnly = [bool]$_.IsReadOnly
        Paths = @($_.AccessPaths | Where-Object { $_ })
        Guid = "$($_.Guid)"
        Fs = if ($v) { "$($v.FileSystem)" } else { '' }
        Label = if ($v) { "$($v.FileSystemLabel)" } else { '' }
        Free = if ($v) { [uint64]$v.SizeRemaining } else { 0 }
        VolSize = if ($v) { [uint64]$v.Size } else { 0 }
        VolHealth = if ($v) { "$($v.HealthStatus)" } else { '' }
        HasWindows = $win
    }
})
# Every drive letter Windows has in use, also those of drives that are no partition of a listed
# disk (optical drives, card readers, network shares, subst drives): none of them is free.
$letters = @()
try {
    $letters = @([Environment]::GetLogicalDrives() | ForEach-Object { "$_".Substring(0, 1).ToUpperInvariant() } | Where-Object { $_ -match '^[A-Z]$' })
} catch { $letters = @() }
$admin = ([Security.Principal.WindowsPrincipal][Security.Principal.WindowsIdentity]::GetCurrent()).IsInRole([Security.Principal.WindowsBuiltInRole]::Administrator)
[pscustomobject]@{ Disks = $disks; Partitions = $parts; Letters = $letters; Admin = $admin; SystemDrive = "$env:SystemDrive" } | ConvertTo-Json -Depth 5 -Compress
