# Stand-in CIM cmdlets: the Win32_ShadowCopy class, which is all the program asks CIM for.
# A shadow copy is a copy of the volume's directory taken when it is created.

function Remove-SimShadowCopiesOf($s, $vol) {
    $path = Get-SimVolumeGuidPath $vol
    foreach ($sc in @($s.shadow_copies | Where-Object { $_.VolumeName -eq $path })) {
        $dir = [System.IO.Path]::Combine((Get-SimMachineDir), $sc.dir)
        if ([System.IO.Directory]::Exists($dir)) { Remove-Item -LiteralPath $dir -Recurse -Force }
    }
    $s.shadow_copies = @($s.shadow_copies | Where-Object { $_.VolumeName -ne $path })
}

function ConvertTo-SimShadowCopy($sc) {
    [pscustomobject][ordered]@{
        PSTypeName         = 'Microsoft.Management.Infrastructure.CimInstance#root/cimv2/Win32_ShadowCopy'
        ID                 = [string]$sc.ID
        SetID              = [string]$sc.SetID
        ProviderID         = '{b5946137-7b9f-4925-af80-51abd60b20d5}'
        DeviceObject       = [string]$sc.DeviceObject
        VolumeName         = [string]$sc.VolumeName
        InstallDate        = [datetime]$sc.InstallDate
        OriginatingMachine = $env:COMPUTERNAME
        ServiceMachine     = $env:COMPUTERNAME
        ClientAccessible   = $true
        Persistent         = $true
        NoAutoRelease      = $true
        NoWriters          = $false
        Differential       = $true
        State              = [uint32]12
        Count              = [uint32]1
        PSComputerName     = $null
    }
}

function Assert-SimCimClass([string]$ClassName) {
    if ($ClassName -ne 'Win32_ShadowCopy') { Fail 'Invalid class ' 'MetadataError' }
}

function Get-CimInstance {
    [CmdletBinding()]
    param(
        [Parameter(Position = 0)] [string] $ClassName,
        [string] $Namespace, [string] $Filter, [string] $Query, [string] $QueryDialect,
        [string[]] $ComputerName, [psobject] $CimSession, [string[]] $Property, [switch] $Shallow,
        [uint32] $OperationTimeoutSec,
        [Parameter(ValueFromPipeline)] [psobject] $InputObject
    )
    process {
        Invoke-SimCmdlet $PSCmdlet 'Get-CimInstance' {
            $cls = $ClassName
            $where = $Filter
            if ($Query -match '^\s*select\s+.+?\s+from\s+(\w+)(\s+where\s+(.+))?\s*$') { $cls = $Matches[1]; $where = $Matches[3] }
            if ($null -ne $InputObject) { $cls = 'Win32_ShadowCopy'; $where = "ID='$($InputObject.ID)'" }
            Assert-SimCimClass $cls
            $all = @((Get-SimState).shadow_copies | Where-Object { $_ })
            if ($where) {
                if ($where -notmatch '^\s*(\w+)\s*=\s*[''"](.*)[''"]\s*$') { Fail 'Invalid query ' 'InvalidArgument' }
                $prop = $Matches[1]; $val = $Matches[2]
                $all = @($all | Where-Object { "$($_.$prop)" -eq $val })
            }
            foreach ($sc in $all) { ConvertTo-SimShadowCopy $sc }
        }
    }
}

function Invoke-CimMethod {
    [CmdletBinding()]
    param(
        [Parameter(Position = 0)] [string] $ClassName,
        [Parameter(Position = 1)] [string] $MethodName,
        [Parameter(Position = 2)] [System.Collections.IDictionary] $Arguments,
        [string] $Namespace, [string[]] $ComputerName, [psobject] $CimSession, [uint32] $OperationTimeoutSec,
        [Parameter(ValueFromPipeline)] [psobject] $InputObject
    )
    process {
        Invoke-SimCmdlet $PSCmdlet 'Invoke-CimMethod' {
            if ($null -ne $InputObject) { Fail "The method $MethodName is not supported by the stand-in host." 'NotImplemented' }
            Assert-SimCimClass $ClassName
            if ($MethodName -ne 'Create') { Fail 'Method not found ' 'MetadataError' }
            New-SimShadowCopy ([string]$Arguments['Volume']) ([string]$Arguments['Context'])
        }
    }
}

function New-SimShadowCopy([string]$Volume, [string]$Context) {
    $reply = { param($code, $id) [pscustomobject]@{ ReturnValue = [uint32]$code; ShadowID = $id; PSComputerName = $null } }
    $fault = Get-SimFault 'snapshot'
    if ($null -ne $fault) {
        $code = 0
        if ([int]::TryParse("$fault", [ref]$code)) { return & $reply $code $null }
        Fail ([string]$fault)
    }
    if (-not (Test-SimAdmin)) { return & $reply 1 $null }
    if ($Context -and $Context -ne 'ClientAccessible') { return & $reply 5 $null }
    $s = Get-SimState
    $ref = $null
    if ($Volume -match '^([A-Za-z]):\\?$') {
        $ref = Get-SimVolumeRefs $s | Where-Object { "$($_.Part.DriveLetter)" -eq $Matches[1].ToUpperInvariant() } | Select-Object -First 1
    } elseif ($Volume -match '^\\\\\?\\Volume\{') {
        $ref = Get-SimVolumeRefs $s | Where-Object { (Get-SimVolumeGuidPath $_.Part.volume) -eq $Volume } | Select-Object -First 1
    } else {
        return & $reply 2 $null
    }
    if (-not $ref) { return & $reply 3 $null }
    if (@('NTFS', 'ReFS') -notcontains "$($ref.Part.volume.FileSystem)") { return & $reply 4 $null }
    $id = "{$([guid]::NewGuid().ToString().ToUpperInvariant())}"
    Update-SimState {
        param($st)
        $n = New-SimId $st
        $rel = "shadows/s$n"
        $src = Get-SimVolumePath $ref.Part.volume
        $dst = [System.IO.Path]::Combine((Get-SimMachineDir), $rel)
        [void][System.IO.Directory]::CreateDirectory($dst)
        & cp -a -- "$src/." "$dst/"
        if ($LASTEXITCODE -ne 0) { Fail 'The shadow copy could not be taken.' }
        $sc = [pscustomobject][ordered]@{
            ID = $id; SetID = "{$([guid]::NewGuid().ToString().ToUpperInvariant())}"
            DeviceObject = "\\?\GLOBALROOT\Device\HarddiskVolumeShadowCopy$n"
            VolumeName = Get-SimVolumeGuidPath $ref.Part.volume
            InstallDate = (Get-Date).ToString('o'); dir = $rel
        }
        $st.shadow_copies = @(@($st.shadow_copies | Where-Object { $_ }) + $sc)
    } | Out-Null
    & $reply 0 $id
}

function Remove-CimInstance {
    [CmdletBinding(SupportsShouldProcess)]
    param(
        [Parameter(Position = 0, ValueFromPipeline)] [psobject] $InputObject,
        [string] $Namespace, [string] $Query, [string[]] $ComputerName, [psobject] $CimSession,
        [uint32] $OperationTimeoutSec
    )
    process {
        Invoke-SimCmdlet $PSCmdlet 'Remove-CimInstance' {
            if ($null -eq $InputObject -or -not $InputObject.PSObject.Properties['DeviceObject']) { Fail 'Invalid class ' 'MetadataError' }
            if (-not $PSCmdlet.ShouldProcess($InputObject.ID, 'Remove-CimInstance')) { return }
            Update-SimState {
                param($st)
                $sc = @($st.shadow_copies | Where-Object { $_.ID -eq $InputObject.ID })
                if (-not $sc.Count) { Fail 'Not found ' 'ObjectNotFound' }
                $dir = [System.IO.Path]::Combine((Get-SimMachineDir), $sc[0].dir)
                if ([System.IO.Directory]::Exists($dir)) { Remove-Item -LiteralPath $dir -Recurse -Force }
                $st.shadow_copies = @($st.shadow_copies | Where-Object { $_.ID -ne $InputObject.ID })
            } | Out-Null
        }
    }
}
